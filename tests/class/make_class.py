#!/usr/bin/env python3
"""Writes a class of 36 essays on one topic with collusion planted in it, the way a submission
system hands them to a teacher:

    make_class.py FOLDER [--no-header]

FOLDER/submissions/<First Last>_<6 digits>_assignsubmission_file_/essay.txt per student, each
opening with the same assignment header (also alone in FOLDER/template.txt), and
FOLDER/planted.txt, one planted pair a line: both folder names, a tab between them. Planted: three
students sharing paragraphs and sentences, a pair sharing paragraphs, four identical essays, and
one short essay pasted whole into a long one. The same files on every run and platform.
--no-header leaves the header out of the essays, to see the class without it.
"""

import argparse
import itertools
import os
import random

SEED = 20240611

HEADER = (
    "ENVS 110 Environment and Society, spring term. Assignment 2: Cities in a warmer climate.\n"
    "Write an essay of 400 to 700 words on how a town or city of your choice should prepare for\n"
    "hotter summers. Use at least two sources, give your own argument and answer the objections a\n"
    "sceptical reader would raise. Submit one plain text file. Late work loses five marks a day.\n"
)

FIRST_NAMES = [
    "Emma", "Liam", "Noor", "Sofia", "Jonas", "Amara", "Mateo", "Chloe", "Yusuf", "Hannah", "Kenji",
    "Priya", "Oskar", "Leila", "Tomas", "Grace", "Ibrahim", "Freya", "Diego", "Mei", "Samuel", "Aisha",
    "Lukas", "Zara", "Nikolai", "Ines", "Kwame", "Elena", "Rafael", "Saoirse", "Arjun", "Maja", "Felix",
    "Yara", "Hugo", "Anika",
]
LAST_NAMES = [
    "Dubois", "Martin", "Haddad", "Rossi", "Becker", "Okafor", "Silva", "Nguyen", "Kaya", "Schmidt",
    "Tanaka", "Sharma", "Lindqvist", "Rahimi", "Novak", "O'Brien", "Mensah", "Johansson", "Romero",
    "Chen", "Adeyemi", "Karimi", "Weber", "Petrov", "Moreau", "Costa", "Boateng", "Ivanova", "Herrera",
    "Murphy", "Patel", "Kowalski", "Fischer", "Hassan", "Laurent", "Berg",
]

# The topic's words. Every essay draws from the same pools, so that only wording repeated on
# purpose gives two essays many three-word chunks in common.
NOUNS = """
city council street neighbourhood park tree roof pavement heatwave resident school hospital budget
policy river canal garden bus cyclist pedestrian planner engineer landlord tenant building window
wall fountain square market suburb district courtyard balcony playground library clinic pharmacy
factory warehouse railway station platform bridge harbour reservoir pipe drain gutter sewer meadow
hedge orchard allotment forest wetland pond shoreline beach promenade boulevard avenue alley tram
subway depot carpark driveway rooftop facade awning shutter curtain fan cooler thermostat grid
substation pylon cable panel battery generator heatpump insulation brick concrete asphalt tarmac
gravel soil mulch compost seedling sapling canopy shrub ivy moss lawn verge kerb bench shelter
kiosk clocktower museum theatre stadium campus dormitory office ministry mayor councillor
volunteer nurse doctor pensioner toddler commuter shopkeeper farmer gardener architect surveyor
inspector firefighter paramedic lifeguard caretaker janitor student teacher journalist researcher
economist scientist activist charity insurer developer contractor utility authority committee
survey census report forecast warning siren leaflet poster website hotline app map sensor
thermometer satellite dataset model scenario trend record drought flood storm breeze draught
humidity evaporation shade sunlight glare dust pollen smog ozone mosquito tick pigeon sparrow
hedgehog bat beetle butterfly bee lizard fox heron
""".split()

ADJECTIVES = """
shady sunny humid dry dusty leafy crowded quiet narrow wide busy sleepy coastal inland northern
southern eastern western older newer cheaper costlier modest ambitious cautious careless sensible
reckless patient hasty gradual sudden lasting temporary permanent seasonal nightly daily weekly
monthly yearly local regional national municipal private public shared communal neglected
restored abandoned renovated crumbling sturdy fragile flimsy durable reflective pale darker lighter
greener bluer hotter cooler warmer wetter drier breezy stifling sweltering scorching muggy
oppressive mild gentle harsh severe moderate extreme unusual familiar ordinary remarkable obvious
hidden subtle visible invisible measurable vague precise rough careful detailed thorough shallow
deep broad tiny enormous compact sprawling dense sparse vacant empty bustling lively grim hopeful
gloomy cheerful anxious fearful confident doubtful stubborn flexible rigid clumsy clever
""".split()

VERBS = [
    # base form, past tense
    ("protect", "protected"), ("shade", "shaded"), ("cool", "cooled"), ("water", "watered"),
    ("plant", "planted"), ("repaint", "repainted"), ("insulate", "insulated"), ("retrofit", "retrofitted"),
    ("fund", "funded"), ("tax", "taxed"), ("subsidise", "subsidised"), ("ban", "banned"),
    ("restrict", "restricted"), ("encourage", "encouraged"), ("require", "required"), ("measure", "measured"),
    ("monitor", "monitored"), ("map", "mapped"), ("survey", "surveyed"), ("warn", "warned"),
    ("evacuate", "evacuated"), ("shelter", "sheltered"), ("open", "opened"), ("close", "closed"),
    ("widen", "widened"), ("narrow", "narrowed"), ("pave", "paved"), ("unpave", "unpaved"),
    ("drain", "drained"), ("flood", "flooded"), ("irrigate", "irrigated"), ("prune", "pruned"),
    ("replace", "replaced"), ("repair", "repaired"), ("rebuild", "rebuilt"), ("demolish", "demolished"),
    ("redesign", "redesigned"), ("relocate", "relocated"), ("connect", "connected"), ("divide", "divided"),
    ("welcome", "welcomed"), ("ignore", "ignored"), ("neglect", "neglected"), ("prioritise", "prioritised"),
    ("postpone", "postponed"), ("accelerate", "accelerated"), ("delay", "delayed"), ("reward", "rewarded"),
    ("penalise", "penalised"), ("inspect", "inspected"), ("license", "licensed"), ("train", "trained"),
    ("hire", "hired"), ("pay", "paid"), ("borrow", "borrowed"), ("lend", "lent"), ("share", "shared"),
    ("store", "stored"), ("recycle", "recycled"), ("harvest", "harvested"), ("filter", "filtered"),
    ("pump", "pumped"), ("ventilate", "ventilated"), ("heat", "heated"), ("reflect", "reflected"),
    ("absorb", "absorbed"), ("trap", "trapped"), ("release", "released"), ("reduce", "reduced"),
    ("increase", "increased"), ("double", "doubled"), ("halve", "halved"), ("limit", "limited"),
    ("extend", "extended"), ("shorten", "shortened"), ("schedule", "scheduled"), ("cancel", "cancelled"),
    ("advertise", "advertised"), ("explain", "explained"), ("question", "questioned"), ("defend", "defended"),
    ("criticise", "criticised"), ("praise", "praised"), ("compare", "compared"), ("test", "tested"),
    ("trial", "trialled"), ("pilot", "piloted"), ("copy", "copied"), ("adapt", "adapted"),
    ("reshape", "reshaped"), ("soften", "softened"), ("green", "greened"), ("shelve", "shelved"),
]

ADVERBS = """
quickly slowly quietly openly gradually suddenly carefully cheaply generously reluctantly eagerly
firmly gently fairly partly largely mostly rarely seldom often finally initially eventually
locally jointly separately wisely boldly modestly steadily sharply visibly
""".split()

PREPOSITIONS = """
near beside behind around across along under above beyond inside outside through between among
against towards within without despite during after before
""".split()

DETERMINERS_SINGULAR = ["the", "this", "that", "every", "each", "our", "their", "one", "another"]
DETERMINERS_PLURAL = ["the", "these", "those", "many", "some", "few", "most", "several", "our", "their"]
MODALS = ["should", "could", "must", "might", "will", "would", "can", "may", "ought to", "needs to"]
CONNECTIVES = [
    "However", "Moreover", "Still", "Even so", "In practice", "At first", "On balance", "Besides",
    "Meanwhile", "Admittedly", "Similarly", "By contrast", "Above all", "For now", "In short", "Later",
    "Even then", "Nevertheless", "Consequently", "Otherwise",
]
PLACES = [
    "Seville", "Lyon", "Athens", "Phoenix", "Adelaide", "Milan", "Marseille", "Valencia", "Cairo",
    "Madrid", "Naples", "Bologna", "Tucson", "Perth", "Lisbon", "Nicosia", "Porto", "Dallas", "Turin",
    "Zaragoza", "Kolkata", "Delhi", "Karachi", "Riyadh", "Vienna", "Paris", "Rotterdam", "Singapore",
]
TIMES = [
    "last summer", "in 2019", "in 2022", "two years ago", "after the drought", "in a single week",
    "within a decade", "over one August", "before the election", "during the heatwave", "that spring",
    "by midsummer", "in the nineties", "overnight", "in record time", "after long delays",
]
SOURCES = ["Lopez", "Whitfield", "Amadi", "Sorensen", "Kapoor", "Brennan", "Takahashi", "Moreno",
           "Fournier", "Okonkwo", "Halvorsen", "Vasquez", "Lindgren", "Obi", "Castellano", "Drummond"]
REPORTING = ["argues", "claims", "suggests", "warns", "insists", "admits", "notes", "doubts", "shows"]


def plural(noun):
    if noun.endswith(("s", "sh", "ch", "x")):
        return noun + "es"
    if noun.endswith("y") and noun[-2] not in "aeiou":
        return noun[:-1] + "ies"
    return noun + "s"


class Writer:
    """Sentences from one student's hand: the shared pools, in the student's own choice of forms."""

    def __init__(self, rng):
        self.rng = rng
        # Each student favours some sentence forms and connectives over others.
        self.forms = rng.sample(range(8), 5)
        self.connectives = rng.sample(CONNECTIVES, 8)

    def noun_phrase(self):
        r = self.rng
        if r.random() < 0.45:
            words = [r.choice(DETERMINERS_PLURAL)]
            if r.random() < 0.6:
                words.append(r.choice(ADJECTIVES))
            words.append(plural(r.choice(NOUNS)))
        else:
            words = [r.choice(DETERMINERS_SINGULAR)]
            if r.random() < 0.6:
                words.append(r.choice(ADJECTIVES))
            words.append(r.choice(NOUNS))
        if r.random() < 0.3:
            words += [r.choice(PREPOSITIONS), r.choice(DETERMINERS_SINGULAR), r.choice(NOUNS)]
        return " ".join(words)

    def predicate(self):
        r = self.rng
        words = [r.choice(MODALS)]
        if r.random() < 0.35:
            words.append(r.choice(ADVERBS))
        words += [r.choice(VERBS)[0], self.noun_phrase()]
        return " ".join(words)

    def sentence(self):
        r = self.rng
        form = r.choice(self.forms)
        if form == 0:
            text = f"{self.noun_phrase()} {self.predicate()}"
        elif form == 1:
            text = f"{r.choice(self.connectives)}, {self.noun_phrase()} {self.predicate()}"
        elif form == 2:
            text = f"in {r.choice(PLACES)} {self.noun_phrase()} {r.choice(VERBS)[1]} {self.noun_phrase()} {r.choice(TIMES)}"
        elif form == 3:
            text = f"{r.choice(SOURCES)} {r.choice(REPORTING)} that {self.noun_phrase()} {self.predicate()}"
        elif form == 4:
            text = f"{self.noun_phrase()} {self.predicate()} because {self.noun_phrase()} {r.choice(VERBS)[1]} {self.noun_phrase()}"
        elif form == 5:
            text = f"if {self.noun_phrase()} {r.choice(VERBS)[1]} {self.noun_phrase()}, {self.noun_phrase()} {self.predicate()}"
        elif form == 6:
            text = f"{r.choice(self.connectives)}, {self.noun_phrase()} {r.choice(VERBS)[1]} {self.noun_phrase()} {r.choice(TIMES)}"
        else:
            text = f"{self.noun_phrase()} {self.predicate()} and {self.noun_phrase()} {self.predicate()}"
        return text[0].upper() + text[1:] + "."

    def paragraph(self, words):
        """Sentences of about the given number of words."""
        sentences = []
        count = 0
        while count < words:
            sentence = self.sentence()
            sentences.append(sentence)
            count += len(sentence.split())
        return sentences

    def body(self, words):
        """Paragraphs (lists of sentences) of about the given number of words in all."""
        paragraphs = []
        count = 0
        while count < words:
            size = min(words - count, self.rng.randint(70, 130))
            paragraph = self.paragraph(max(size, 15))
            paragraphs.append(paragraph)
            count += sum(len(s.split()) for s in paragraph)
        return paragraphs


def word_count(paragraphs):
    return sum(len(s.split()) for p in paragraphs for s in p)


def text_of(paragraphs):
    return "\n\n".join(" ".join(p) for p in paragraphs) + "\n"


def make_class(folder, with_header=True):
    """The students' folder names, and the planted pairs (sorted names), the pasted pair last."""
    rng = random.Random(SEED)
    firsts = rng.sample(FIRST_NAMES, 36)
    lasts = rng.sample(LAST_NAMES, 36)
    ids = rng.sample(range(100000, 1000000), 36)
    students = [f"{f} {l}_{i}_assignsubmission_file_" for f, l, i in zip(firsts, lasts, ids)]
    writers = [Writer(random.Random(rng.randrange(1 << 30))) for _ in students]
    header_words = len(HEADER.split()) if with_header else 0
    bodies = [w.body(rng.randint(400, 700) - header_words) for w in writers]

    # Who colludes: students picked at random so that folder order says nothing.
    order = rng.sample(range(36), 36)
    trio, pair, identical, (short, long) = order[0:3], order[3:5], order[5:9], order[9:11]

    # Three students share two paragraphs and some sentences of a third, each slipping them in at
    # a different place of their own text.
    common = Writer(random.Random(rng.randrange(1 << 30)))
    shared_paragraphs = [common.paragraph(rng.randint(70, 90)) for _ in range(2)]
    shared_sentences = common.paragraph(60)
    for k, student in enumerate(trio):
        body = bodies[student][:-2]
        sentences = [s for j, s in enumerate(shared_sentences) if j % 3 != k]
        body.insert(1, shared_paragraphs[k % 2])
        body.insert(len(body) - 1, shared_paragraphs[(k + 1) % 2])
        body[-1] = body[-1][:2] + sentences + body[-1][2:]
        bodies[student] = body

    # A pair shares two paragraphs, the second one reworded here and there.
    first, second = pair
    borrowed = bodies[first][1:3]
    reworded = list(borrowed[1])
    reworded[0] = writers[second].sentence()
    bodies[second] = bodies[second][:1] + [borrowed[0], reworded] + bodies[second][3:]

    # Four identical essays: one student's work handed in under four names.
    for student in identical[1:]:
        bodies[student] = bodies[identical[0]]

    # A 450-word essay pasted whole into a 2,600-word one.
    bodies[short] = writers[short].body(450 - header_words)
    own = writers[long].body(2600 - header_words - word_count(bodies[short]))
    bodies[long] = own[:3] + bodies[short] + own[3:]

    submissions = os.path.join(folder, "submissions")
    for student, body in zip(students, bodies):
        os.makedirs(os.path.join(submissions, student), exist_ok=True)
        with open(os.path.join(submissions, student, "essay.txt"), "w", encoding="utf-8", newline="\n") as out:
            out.write((HEADER + "\n" if with_header else "") + text_of(body))
    with open(os.path.join(folder, "template.txt"), "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
    planted = [tuple(sorted((students[a], students[b])))
               for group in (trio, pair, identical, (short, long))
               for a, b in itertools.combinations(group, 2)]
    with open(os.path.join(folder, "planted.txt"), "w", encoding="utf-8", newline="\n") as out:
        for a, b in sorted(planted):
            out.write(f"{a}\t{b}\n")
    return students, planted


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--no-header", action="store_true", help="leave the assignment header out of the essays")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    make_class(args.folder, with_header=not args.no_header)


if __name__ == "__main__":
    main()
