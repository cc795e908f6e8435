// The pages' style sheets and scripts, each without a last line end.
#include "pages/assets.h"

// Style sheets and scripts held as constant text, for page builders to place inside style and
// script elements. Adjacent literals join with nothing between them, so a fragment must end where
// no space or line break is needed, and a line comment in a joined script would swallow all that
// follows it. The text is tied to the markup by names on both sides: element ids, data attributes
// and classes such as c0 to c7, the eight passage colours. The pair scripts meet in the mark
// elements: kClassViewerScript creates marks with data-to, and kPageScript answers clicks and
// Enter on them.
extern const char kPageStyle[] =
    ":root{color-scheme:light}"
    "*{box-sizing:border-box}"
    "html,body{height:100%}"
    "body{margin:0;display:flex;flex-direction:column;font:15px/1.45 system-ui,-apple-system,'Segoe UI',"
    "Roboto,sans-serif;color:#1d2330;background:#eef0f4}"
    "header{padding:10px 20px 12px;background:#fff;border-bottom:1px solid #d5d9e1}"
    "header a{color:#1a56db}"
    "h1{font-size:19px;margin:4px 0 8px;font-weight:650}"
    "dl{display:flex;flex-wrap:wrap;gap:6px 28px;margin:0}"
    "dt{font-size:12px;color:#5b6475;text-transform:uppercase;letter-spacing:.04em}"
    "dd{margin:0;font-size:18px;font-weight:650}"
    ".note{margin:8px 0 0;color:#5b6475;font-size:13px}"
    ".warn{color:#9a3412}"
    "main{flex:1;min-height:0;display:grid;grid-template-columns:1fr 1fr;gap:12px;padding:12px}"
    "section{display:flex;flex-direction:column;min-height:0;background:#fff;border:1px solid #d5d9e1;"
    "border-radius:8px;overflow:hidden}"
    "h2{font-size:14px;margin:0;padding:8px 14px;background:#f7f8fa;border-bottom:1px solid #e3e6ec;"
    "overflow-wrap:anywhere}"
    ".text{flex:1;margin:0;overflow:auto;padding:14px 18px;white-space:pre-wrap;overflow-wrap:anywhere;"
    "font:16px/1.65 Georgia,'Times New Roman',serif}"
    "mark{color:inherit;border-radius:3px;padding:1px 0;cursor:pointer;box-decoration-break:clone;"
    "-webkit-box-decoration-break:clone}"
    "mark:focus{outline:3px solid #1a56db;outline-offset:1px}"
    "mark.flash{outline:3px solid #d61f69;outline-offset:2px}"
    ".c0{background:#ffe27a}.c1{background:#a5ecc8}.c2{background:#bcd7ff}.c3{background:#ffc6a8}"
    ".c4{background:#e3c8ff}.c5{background:#c8f0f7}.c6{background:#ffc9dc}.c7{background:#dff5a6}"
    "@media (max-width:800px){main{grid-template-columns:1fr}}";

// Has to come after kPageStyle: many selectors are the same, a media query adds no weight, and so
// the later rule wins. Automatic height, block layout and visible overflow undo the screen's fixed
// panes, which would otherwise print only the part in view. The second section starts on a new
// sheet, elements with class screen vanish, and exact colour adjustment keeps the passage
// backgrounds that browsers tend to drop on paper.
extern const char kPrintStyle[] =
    "@media print{"
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "html,body{height:auto;background:#fff}"
    "body{display:block;font-size:11pt}"
    "header{border:0;padding:0 0 8px}"
    ".screen{display:none}"
    "main{display:block;padding:0}"
    "section{display:block;overflow:visible;border:0;border-radius:0;margin:0 0 18px}"
    "section+section{break-before:page}"
    "h2{background:none;padding:4px 0;border-bottom:1px solid #888}"
    ".text{overflow:visible;padding:8px 0;font-size:11pt}"
    "mark{cursor:auto}}";

// The listeners sit on the document, so they also serve marks added after this script has run, as
// kClassViewerScript does. A click may land on something inside a mark, hence closest; a key press
// has the focused element as target, hence matches, tested first because the target may be the
// document, which has no such method. A mark with data-to d2-3 scrolls to the element with id
// d2-3, and nothing happens if there is none. Focus is moved with preventScroll so that it does
// not cut across the smooth scroll. The flash class is taken off after 1.5 seconds.
extern const char kPageScript[] =
    "(function(){"
    "function go(m){var t=document.getElementById(m.getAttribute('data-to'));if(!t)return;"
    "t.scrollIntoView({block:'center',behavior:'smooth'});t.focus({preventScroll:true});"
    "t.classList.add('flash');setTimeout(function(){t.classList.remove('flash')},1500);}"
    "document.addEventListener('click',function(e){var m=e.target.closest('mark[data-to]');if(m)go(m);});"
    "document.addEventListener('keydown',function(e){var m=e.target;"
    "if(e.key==='Enter'&&m.matches&&m.matches('mark[data-to]')){e.preventDefault();go(m);}});"
    "})();";

// The bar is a fixed 120 pixel track that clips its contents; the span inside is a block so that a
// width in percent given in the markup applies to it. Tabular figures keep digits in line down a
// numeric column, and nowrap keeps a bar and its figure on one line.
extern const char kIndexStyle[] =
    ":root{color-scheme:light}"
    "body{margin:0;padding:20px 28px;font:15px/1.45 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;"
    "color:#1d2330;background:#eef0f4}"
    "h1{font-size:22px;margin:0 0 4px}p{margin:4px 0 14px;color:#5b6475}"
    "table{border-collapse:collapse;background:#fff;border:1px solid #d5d9e1;width:100%}"
    "th,td{padding:6px 10px;border-bottom:1px solid #e6e8ee;text-align:left;vertical-align:middle}"
    "th{background:#f7f8fa;font-size:13px}"
    "th button{font:inherit;font-weight:650;border:0;background:none;padding:2px 0;cursor:pointer;color:inherit}"
    "th button:focus{outline:2px solid #1a56db}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "td.doc{overflow-wrap:anywhere}td.sim{white-space:nowrap}"
    ".bar{display:inline-block;vertical-align:middle;width:120px;height:10px;background:#e6e8ee;border-radius:5px;"
    "margin-right:8px;overflow:hidden}"
    ".bar span{display:block;height:100%;background:#d9480f}"
    "tr:hover td{background:#fafbfc}"
    "a{color:#1a56db}";

// The position of a button among the header buttons serves as the cell index, so every column up
// to the last sortable one needs its button. The old aria-sort is read before all are cleared: a
// first click sorts descending, a second on the same header ascending. Values come from data-v;
// with data-num the subtraction turns them into numbers, so 10 follows 9, whereas as text it would
// precede it. Ties go by data-i, ascending in both directions because only unequal results are
// negated. Appending a row that is already in the table moves it, so no row is doubled.
extern const char kIndexScript[] =
    "(function(){var body=document.querySelector('tbody');"
    "document.querySelectorAll('th button').forEach(function(b,col){b.addEventListener('click',function(){"
    "var th=b.parentNode,down=th.getAttribute('aria-sort')!=='descending';"
    "document.querySelectorAll('th').forEach(function(h){h.removeAttribute('aria-sort')});"
    "th.setAttribute('aria-sort',down?'descending':'ascending');"
    "var rows=Array.prototype.slice.call(body.rows);"
    "rows.sort(function(x,y){var a=x.cells[col].getAttribute('data-v'),c=y.cells[col].getAttribute('data-v');"
    "var r=th.hasAttribute('data-num')?a-c:(a<c?-1:a>c?1:0);"
    "if(r===0)r=x.getAttribute('data-i')-y.getAttribute('data-i');else if(down)r=-r;return r;});"
    "rows.forEach(function(r){body.appendChild(r)});});});})();";

// The second and third columns may break anywhere and are picked by position, so a change of
// column order has to be made here too. The bar here is a 90 pixel track whose fill is an i
// element, not the span that kIndexStyle expects. A graph scrolls inside its own box once it is
// taller than 70% of the window.
extern const char kClassIndexStyle[] =
    ":root{color-scheme:light}"
    "body{margin:0;padding:20px 28px;font:15px/1.45 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;"
    "color:#1d2330;background:#eef0f4}"
    "h1{font-size:22px;margin:0 0 4px}h2{font-size:18px;margin:18px 0 6px}p{margin:4px 0 10px;color:#5b6475}"
    "table{border-collapse:collapse;background:#fff;border:1px solid #d5d9e1;width:100%}"
    "th,td{padding:5px 10px;border-bottom:1px solid #e6e8ee;text-align:left;vertical-align:middle}"
    "th{background:#f7f8fa;font-size:13px}"
    "th button{font:inherit;font-weight:650;border:0;background:none;padding:2px 0;cursor:pointer;color:inherit}"
    "th button:focus{outline:2px solid #1a56db}"
    ".n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    "td:nth-child(2),td:nth-child(3){overflow-wrap:anywhere}"
    ".bar{display:inline-block;vertical-align:middle;width:90px;height:10px;background:#e6e8ee;border-radius:5px;"
    "margin-right:8px;overflow:hidden}"
    ".bar i{display:block;height:100%;background:#d9480f}"
    "tr:hover td{background:#fafbfc}"
    "a{color:#1a56db}"
    "nav{margin:10px 0;display:flex;flex-wrap:wrap;gap:6px 10px;align-items:baseline}"
    "nav strong{padding:0 4px;border-bottom:2px solid #1a56db}"
    ".groups{background:#fff;border:1px solid #d5d9e1;border-radius:8px;padding:4px 18px 10px;margin:14px 0}"
    ".groups ol{padding-left:22px}.groups li{margin:0 0 10px}.groups li p{margin:2px 0;color:inherit}"
    ".graph{overflow:auto;max-height:70vh;margin:8px 0}";

// Stops at once on a page with no table body. Unlike kIndexScript it sorts by the visible text:
// parseFloat reads the leading number, so 12.5% counts as 12.5, and other columns compare in lower
// case. Keys are taken once per row before sorting. The first cell must hold a whole number, since
// it settles ties: rows 3 and 7 with equal values stay in that order in both directions. Rows are
// gathered in a fragment and put back in one step.
extern const char kClassIndexScript[] =
    "(function(){var body=document.querySelector('tbody');if(!body)return;"
    "document.querySelectorAll('th button').forEach(function(b,col){b.addEventListener('click',function(){"
    "var th=b.parentNode,down=th.getAttribute('aria-sort')!=='descending',num=th.hasAttribute('data-num');"
    "document.querySelectorAll('th').forEach(function(h){h.removeAttribute('aria-sort')});"
    "th.setAttribute('aria-sort',down?'descending':'ascending');"
    "var keyed=Array.prototype.map.call(body.rows,function(r){var t=r.cells[col].textContent;"
    "return[num?parseFloat(t):t.toLowerCase(),parseInt(r.cells[0].textContent,10),r];});"
    "keyed.sort(function(x,y){var r=num?x[0]-y[0]:(x[0]<y[0]?-1:x[0]>y[0]?1:0);"
    "if(r===0)return x[1]-y[1];return down?-r:r;});"
    "var rows=document.createDocumentFragment();keyed.forEach(function(k){rows.appendChild(k[2])});"
    "body.appendChild(rows);});});})();";

// For #1-2 this loads marks-1.js, text-1.js and text-2.js, whose calls need txText and txPair to
// be global. Errors count down like loads, so show runs after all three and can report what is
// absent. Marks are groups of four: begin, end, colour, counterpart. They must be in ascending
// order without overlap, since at only moves forward. With 20 units of text, 5,9,2,0 on the first
// side gives plain 0 to 5, mark d1-0 in class c2 linked to d2-0, then plain 9 to 20. A negative
// counterpart leaves the mark unlinked.
extern const char kClassViewerScript[] = R"JS(var txTexts={},txPairs={};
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
})();)JS";

// An edge can carry a second line of class hit, transparent and 9 units wide, which still takes
// the pointer and so makes a thin line easy to reach. The hover and focus rule leaves that line
// out, or the wide stroke would show in colour. Starting the selectors with svg.groups keeps them
// off other elements of class groups, such as the box in kClassIndexStyle.
extern const char kGroupsStyle[] =
    "svg.groups .edge line{stroke:#8b1a1a;stroke-linecap:round}"
    "svg.groups .edge line.hit{stroke:transparent;stroke-width:9}"
    "svg.groups a.edge:hover line:not(.hit),svg.groups a.edge:focus line:not(.hit){stroke:#d4380d}"
    "svg.groups .node circle{fill:#1f4e79;stroke:#fff;stroke-width:1.5}svg.groups .node text{fill:#222}"
    "svg.groups .caption{font-weight:bold;fill:#222}";
