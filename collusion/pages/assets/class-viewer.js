var txTexts={},txPairs={};
function txText(n,t){txTexts[n]=t}
function txPair(a,b,p){txPairs[a+'-'+b]=p}
(function(){
function file(name){return Object.prototype.hasOwnProperty.call(txRenamed,name)?txRenamed[name]:name}
function problem(text){var p=document.getElementById('problem');p.textContent=text;p.hidden=false}
var m=/^#(\d+)-(\d+)$/.exec(location.hash);
window.addEventListener('hashchange',function(){location.reload()});
if(!m){problem('This page shows the pair its address names, as pair.html#1-2: open it from the index.');return}
var a=m[1],b=m[2],files=[file('marks-'+a+'.js'),file('text-'+a+'.js'),file('text-'+b+'.js')],left=files.length;
function note(before,cls,text){var p=document.createElement('p');p.className=cls;p.textContent=text;before.parentNode.insertBefore(p,before)}
function side(id,other,n,m){var pre=document.getElementById(id),d=txTexts[n],h=document.getElementById('n'+id.charAt(1));
if(!d){h.textContent='Document '+n;note(pre,'note warn','\u00a0The text of this document is in '+file('text-'+n+'.js')+', which could not be read: keep it beside this page.');pre.remove();return h.textContent}
h.textContent=d.name;
d.notes.forEach(function(x){note(pre,x[0],x[1])});
if(typeof d.text!=='string'){pre.remove();return d.name}
var t=d.text,f=document.createDocumentFragment(),at=0;
for(var k=0;k+3<m.length;k+=4){var s=m[k],e=m[k+1];
if(s>at)f.appendChild(document.createTextNode(t.slice(at,s)));
var x=document.createElement('mark');x.id=id+'-'+k/4;x.className='c'+m[k+2];
if(m[k+3]>=0){x.tabIndex=0;x.setAttribute('data-to',other+'-'+m[k+3]);x.title='Shared passage: click or press Enter to see it in the other document'}
x.textContent=t.slice(s,e);f.appendChild(x);at=e}
if(at<t.length)f.appendChild(document.createTextNode(t.slice(at)));
pre.appendChild(f);return d.name}
function show(){var p=txPairs[a+'-'+b];
if(!p){problem('This pair has no page here: its marks would be in '+files[0]+', which could not be read or does not hold them.');return}
var n1=side('d1','d2',a,p.m1),n2=side('d2','d1',b,p.m2),h=document.getElementById('names');
[n1,n2].forEach(function(n,k){if(k)h.appendChild(document.createTextNode(' and '));var i=document.createElement('bdi');i.textContent=n;h.appendChild(i)});
document.title=p.s+' \u2068'+n1+'\u2069 and \u2068'+n2+'\u2069';
document.getElementById('back').href=p.back;
var dl=document.getElementById('figures');
[['Similarity',p.s],['Share of first',p.c1,"The share of the first document's chunks that the second also holds"],
['Share of second',p.c2,"The share of the second document's chunks that the first also holds"],
['Shared chunks',p.k],['Chunks, first',p.n1],['Chunks, second',p.n2],['Shared passages',p.m1.length/4]].forEach(function(x){
var d=document.createElement('div');if(x[2])d.title=x[2];var t=document.createElement('dt');t.textContent=x[0];
var v=document.createElement('dd');v.textContent=x[1];d.appendChild(t);d.appendChild(v);dl.appendChild(d)})}
function done(){if(--left===0)show()}
files.forEach(function(f){var s=document.createElement('script');s.src=f;s.async=false;s.onload=s.onerror=done;document.head.appendChild(s)});
})();
