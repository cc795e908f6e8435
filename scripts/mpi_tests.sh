#!/usr/bin/env bash
# txcollusion-mpi against txcollusion: the same study run by the program of one process and by
# 1, 2 and 4 processes of an MPI job on this machine, then by 4 processes on two hosts (two
# network namespaces made here, joined by a veth pair of their own, the second reached through a
# remote-shell stand-in), must write the same files byte for byte; the log only differs in its
# times and the line naming the processes. A process that cannot run the study ends the job with
# status 1, names itself, and leaves no output behind.
#
#   scripts/mpi_tests.sh BUILD      (BUILD holds collusion/txcollusion and collusion/txcollusion-mpi)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/linux}")"
single="$build/collusion/txcollusion"
mpi="$build/collusion/txcollusion-mpi"
[ -x "$single" ] && [ -x "$mpi" ] || { echo "no txcollusion and txcollusion-mpi in $build/collusion"; exit 2; }
work="$(mktemp -d /tmp/txmpi.XXXXXX)"
spaces="txmpi$$"
cleanup() {
  ip netns del "${spaces}a" 2>/dev/null
  ip netns del "${spaces}b" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mpirun=(timeout -k 10 300 mpirun --oversubscribe --allow-run-as-root)

source "$root/scripts/test_lib.sh"

# The log with its times masked and without the processes' line.
plain_log() {
  masked_log "$1" | grep -v '^(1) <stamp>: Processes (MPI ranks): '
}

# same NAME EXPECTED ACTUAL: every file alike, the logs but for times and the processes' line.
same() {
  local name=$1 expected=$2 actual=$3 differ
  differ=$(diff -r -q -x log.log "$expected" "$actual" 2>&1)
  while IFS= read -r -d '' log; do
    cmp -s <(plain_log "$log") <(plain_log "$actual/${log#"$expected"/}") || differ+=$'\n'"log ${log#"$expected"/} differs"
  done < <(find "$expected" -name log.log -print0)
  if [ -z "$differ" ]; then pass "$name"; else fail "$name"; echo "$differ" | head -5; fi
}

# A copy of a study folder to run in: input as given, outputs still to come.
copy() { rm -rf "$2"; cp -r "$1" "$2"; }

# study NAME INPUT CONFIG: the single-process run, then 1, 2 and 4 processes, compared.
study() {
  local name=$1 input=$2 config=$3 ranks
  copy "$input" "$work/$name-single"
  (cd "$work/$name-single" && "$single" "$config" >/dev/null 2>&1)
  local status=$?
  for ranks in 1 2 4; do
    copy "$input" "$work/$name-$ranks"
    (cd "$work/$name-$ranks" && "${mpirun[@]}" -np "$ranks" "$mpi" "$config" >/dev/null 2>"$work/stderr")
    local got=$?
    if [ "$got" -ne "$status" ]; then
      fail "$name, $ranks processes: status $got, one process $status"
      head -5 "$work/stderr"
      continue
    fi
    same "$name, $ranks processes" "$work/$name-single" "$work/$name-$ranks"
  done
}

for name in mode2_plain mode3_all_switches mode3_min_similarity folder_of_submissions document_failures same_names; do
  study "$name" "$root/tests/e2e/studies/$name/input" study.cfg
done

# A larger study: earlier essays and a class copying from them and from each other, in mode 2 and
# 3, with minimums that keep many pairs and few.
generated="$work/generated"
python3 "$root/tests/mpi/essays.py" "$generated" || { echo "cannot make the essays"; exit 2; }
# write_config FOLDER NAME LINE...: FOLDER/NAME.cfg, a study writing into FOLDER/NAME with the
# settings every study here has, then these lines.
write_config() {
  local folder=$1 name=$2
  shift 2
  mkdir -p "$folder/$name/voc" "$folder/$name/rep"
  {
    printf 'interLangFileName=%s\nlanguageFileName=%s\nsaveLogIn=%s\n' "$root/example/messages-en.txt" "$root/example/lists-en.txt" "$name"
    printf 'dirVocabularies=%s/voc\ndirReports=%s/rep\nisToshowLog=1\nisToshowWarning=1\n' "$name" "$name"
    printf 'removePontuation=1\nlowerCase=1\nremoveStopWords=1\n'
    printf '%s\n' "$@"
  } >"$folder/$name.cfg"
}
config() {  # NAME MODE MINIMUM [SHARE [TEMPLATES]]: a study of every essay
  local lines=("collusionMode=$2" "minSimilarity=$3") k=1 i
  [ -z "${4:-}" ] || lines+=("maxDocumentShare=$4")
  # The task as a template, and one that is not there.
  [ -z "${5:-}" ] || lines+=(templateFile1=task.txt templateFile2=gone.txt)
  for ((i = 0; i < 60; ++i)); do lines+=("file$k=class/new$i.txt"); k=$((k + 1)); done
  for ((i = 0; i < 540; ++i)); do lines+=("file$k=archive/essay$i.txt"); k=$((k + 1)); done
  write_config "$generated" "$1" "${lines[@]}"
}
config m3-half 3 0.5
config m3-tenth 3 0.1
config m2-tenth 2 0.1
config m2-all 2 0
# The task's wording left out: held by two essays in three, and copies held by a few.
config m3-half-share 3 0.5 0.5
config m3-tenth-share 3 0.1 0.004
config m3-template 3 0.1 "" templates
config m2-template-share 2 0 0.004 templates
for name in m3-half m3-tenth m2-tenth m2-all m3-half-share m3-tenth-share m3-template m2-template-share; do study "essays $name" "$generated" "$name.cfg"; done
# Small studies at the edges: more processes than documents, a last process left with templates
# only, a template that is missing, one that is a document, one that shares nothing.
tiny="$work/tiny"
mkdir -p "$tiny"
cp "$generated"/archive/essay{0..4}.txt "$generated/task.txt" "$tiny/"
echo "Zebra quartz vortex nimbus pylon quasar lantern orbit." >"$tiny/unrelated.txt"
tiny_config() { write_config "$tiny" "$@"; }  # NAME LINE...
tiny_config more-processes collusionMode=3 minSimilarity=0 file1=./essay0.txt file2=./essay1.txt file3=./essay2.txt \
  templateFile1=task.txt
tiny_config last-has-templates-only collusionMode=3 minSimilarity=0 maxDocumentShare=0.5 file1=./essay0.txt \
  file2=./essay1.txt file3=./essay2.txt file4=./gone1.txt file5=./gone2.txt templateFile1=task.txt templateFile2=unrelated.txt
tiny_config template-missing collusionMode=2 minSimilarity=0.1 maxDocumentShare=0.5 file1=./essay0.txt \
  file2=./essay1.txt file3=./essay2.txt file4=./essay3.txt templateFile1=gone.txt
tiny_config template-is-document collusionMode=2 minSimilarity=0.1 file1=./essay0.txt file2=./essay1.txt \
  file3=./essay2.txt file4=./essay3.txt templateFile1=essay1.txt
tiny_config template-shares-nothing collusionMode=3 minSimilarity=0.5 file1=./essay0.txt file2=./essay1.txt \
  file3=./essay2.txt file4=./essay3.txt templateFile1=unrelated.txt
for name in more-processes last-has-templates-only template-missing template-is-document template-shares-nothing; do
  study "small $name" "$tiny" "$name.cfg"
done

# Passes of a few kilobytes: the numbering and the candidates in as many rounds as they go to.
for name in m3-tenth m2-all m3-template m2-template-share; do
  TXCOLLUSION_MPI_PASS_BYTES=4096 study "essays $name, small passes" "$generated" "$name.cfg"
done

# Two hosts: a namespace each, a veth pair between them, and a remote shell that enters the other
# namespace (with a host name of its own) instead of reaching a machine. Only the TCP transport,
# only the pair's addresses.
if ip netns add "${spaces}a" 2>/dev/null && ip netns add "${spaces}b" &&
  ip link add "${spaces}x" type veth peer name "${spaces}y" &&
  ip link set "${spaces}x" netns "${spaces}a" && ip link set "${spaces}y" netns "${spaces}b" &&
  ip -n "${spaces}a" addr add 10.231.0.1/24 dev "${spaces}x" && ip -n "${spaces}b" addr add 10.231.0.2/24 dev "${spaces}y" &&
  ip -n "${spaces}a" link set "${spaces}x" up && ip -n "${spaces}b" link set "${spaces}y" up &&
  ip -n "${spaces}a" link set lo up && ip -n "${spaces}b" link set lo up; then
  cat >"$work/rsh" <<EOF
#!/bin/sh
# HOST [OPTIONS] COMMAND...: the command in the second namespace, whatever the host.
shift
while [ "\${1#-}" != "\$1" ]; do shift; done
exec ip netns exec ${spaces}b unshare --uts /bin/sh -c "hostname txmpi-b; \$*"
EOF
  chmod +x "$work/rsh"
  copy "$generated" "$work/two-hosts"
  (cd "$work/two-hosts" && timeout -k 10 300 ip netns exec "${spaces}a" unshare --uts /bin/sh -c \
    "hostname txmpi-a; exec mpirun --allow-run-as-root --host 10.231.0.1:2,10.231.0.2:2 -np 4 \
       --mca plm_rsh_agent $work/rsh --mca btl tcp,self --mca btl_tcp_if_include 10.231.0.0/24 \
       --mca oob_tcp_if_include 10.231.0.0/24 $mpi m3-tenth.cfg" >/dev/null 2>"$work/stderr")
  if [ $? -eq 0 ]; then
    same "two hosts, 2 processes each" "$work/essays m3-tenth-single" "$work/two-hosts"
  else
    fail "two hosts, 2 processes each: the job failed"
    head -5 "$work/stderr"
  fi
else
  fail "two hosts: the network namespaces could not be made (needs root)"
fi

# A process that cannot read the study (its host does not see the files) ends the job.
copy "$root/tests/e2e/studies/mode3_min_similarity/input" "$work/fails"
mkdir -p "$work/elsewhere"
(cd "$work/fails" && "${mpirun[@]}" -np 1 "$mpi" study.cfg : -np 1 --wdir "$work/elsewhere" "$mpi" study.cfg \
  >/dev/null 2>"$work/stderr")
status=$?
left=$(find "$work/fails/out" -type f ! -name .keep)
if [ "$status" -eq 1 ] && grep -q '^txcollusion-mpi: rank 1 failed' "$work/stderr" && [ -z "$left" ]; then
  pass "a failing process: status 1, named, no output"
else
  fail "a failing process: status $status, outputs: ${left:-none}"
  head -3 "$work/stderr"
fi

finish
