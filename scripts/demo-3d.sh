#!/bin/sh
# The typical road to the 3D screen, headless: a gallery image's findings handed over, the model
# turned with one finger, zoomed with two and the mouth opened with three; then a patient with three
# findings strings, switched to the standard-care plan; then the developer panel. Writes PNGs and
# the GUI and scene dumps of each step into OUT (default: demo-3d/).
set -eu
APP=${APP:-build/dev/bin/sarnevo}
OUT=${1:-demo-3d}
mkdir -p "$OUT"
FINDINGS='14|11|0|4|9|-1|-1|-1||14|21|0|3|8|-1|-1|-1||15|12|105|1|0|0|0,5|0||'
run() { name=$1; shift; "$APP" --headless --size 1248x780 --lang de --prefs "$OUT/prefs.json" \
          --gui-dump "$OUT/$name.jsonl" --scene-dump "$OUT/$name-scene.json" --screenshot "$OUT/$name.png" "$@"; }

# 1. The hand-over of a gallery image's 3D button.
run 1-handover --frames 12 --findings "$FINDINGS"

# 2. One finger turns (a flick coasts on), two fingers zoom, three fingers open the mouth.
cat > "$OUT/gestures.txt" <<'SCRIPT'
12 touch 0 began 500 400
13 touch 0 moved 530 400
14 touch 0 moved 560 405
15 touch 0 moved 590 410
16 touch 0 ended 590 410
40 touch 0 began 584 390
40 touch 1 began 664 390
41 touch 0 moved 574 390
41 touch 1 moved 674 390
42 touch 0 moved 564 390
42 touch 1 moved 684 390
43 touch 0 moved 554 390
43 touch 1 moved 694 390
44 touch 0 ended 554 390
44 touch 1 ended 694 390
50 touch 0 began 624 240
50 touch 1 began 584 390
50 touch 2 began 664 390
51 touch 1 moved 564 390
51 touch 2 moved 684 390
52 touch 1 moved 544 390
52 touch 2 moved 704 390
53 touch 1 moved 524 390
53 touch 2 moved 724 390
SCRIPT
run 2-gestures --frames 54 --findings "$FINDINGS" --input "$OUT/gestures.txt"

# 3. A patient: three strings to choose from ("Befund anzeigen", "Regelversorgung",
#    "Alter. versorgung"), a title and no photo.
PATIENT="--patient-findings 6|1||14|11|0|4|9|-1|-1|-1|| --patient-plan 6|1||14|21|0|4|9|-1|-1|-1|| \
 --patient-alt 6|1||14|31|0|4|9|-1|-1|-1|| --patient-title"
run 3-patient --frames 12 $PATIENT "Erika Mustermann, *12.03.1961, #4711"

# 4. The developer panel: every scene model operation by hand.
run 4-testcontainer --frames 8 --scene testcontainer
echo "wrote $OUT/1-handover.png $OUT/2-gestures.png $OUT/3-patient.png $OUT/4-testcontainer.png"
