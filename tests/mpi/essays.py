# Essays for the cluster tests: FOLDER/archive/essay0..539.txt of their own, and FOLDER/class/new0..59.txt,
# of which every fifth copies most of an earlier essay and every tenth a third of a classmate's.
# Two essays in three open with the task's wording, which maxDocumentShare leaves out, and so
# does the template FOLDER/task.txt.
import os, random, sys
folder = sys.argv[1]
os.makedirs(folder + "/archive"); os.makedirs(folder + "/class")
rng = random.Random(7)
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
task = "write in your own words what the course taught you about the topic of this term".split()
def essay(seed):
    r = random.Random(seed)
    text = [r.choice(words[:400] if r.random() < 0.4 else words) for _ in range(400)]
    return task + text[len(task):] if seed % 3 else text
def write(path, text):
    with open(path, "w") as out:
        out.write(". ".join(" ".join(text[k:k + 12]).capitalize() for k in range(0, len(text), 12)) + ".\n")
write(f"{folder}/task.txt", task)
for i in range(540):
    write(f"{folder}/archive/essay{i}.txt", essay(1000 + i))
for i in range(60):
    text = essay(5000 + i)
    if i % 5 == 0:
        text = text[:130] + essay(1000 + (i * 37) % 540)[:270]
    elif i % 10 == 3:
        text = text[:270] + essay(5000 + i - 1)[130:260]
    write(f"{folder}/class/new{i}.txt", text)
