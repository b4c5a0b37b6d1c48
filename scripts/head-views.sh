#!/usr/bin/env bash
# Renders the head scene from the views a dentist checks it by (front, both occlusal views, the
# lateral views with the mouth open, the 180-degree view, the see-through head with roots, a receding
# gum, a bridge, a full denture, both heads, each face close up with the mouth closed, half and fully
# open) into OUTDIR, through the app's own renderer.
#
#   bash scripts/head-views.sh OUTDIR [BUILD_DIR]      (BUILD_DIR defaults to build/dev)
set -euo pipefail
out=${1:?usage: head-views.sh OUTDIR [BUILD_DIR]}
build=${2:-build/dev}
app="$build/bin/sarnevo"
[ -x "$app" ] || { echo "head-views: $app not built" >&2; exit 1; }
mkdir -p "$out"

# Findings commands used here: 6 SetGender, 7 SetGumOpacity, 8 MorphGums, 9 SetMode,
# 10 SetParamsHead (pitch|yaw|field of view|mouth 0-1), 11 SetShowToothRoots, 13 ShowET, 14 ShowObject,
# 0 ConnectObject, 21 HideToothObjects.
cam() { echo "10|$1|$2|$3|$4||"; }
bridge="21|25||21|26||21|27||14|25|0|3|8|-1|-1|-1||14|25|0|6|9|-1|-1|-1||14|26|0|12|18|-1|-1|-1||"
bridge+="14|27|0|3|8|-1|-1|-1||14|27|0|6|9|-1|-1|-1||0|25|26|2|9|-1|-1|-1||0|26|27|2|9|-1|-1|-1||"
recession=""
for t in 11 12 13 14 21 22 23 24 31 32 33 41 42 43; do recession+="8|$t|100||"; done

render() {
    local name=$1 findings=$2
    "$app" render --findings "$findings" --frames 60 -o "$out/$name.png"
    echo "$out/$name.png"
}

for g in 0 1; do
    who=$([ $g = 0 ] && echo man || echo woman)
    render "$who-front" "6|$g||9|0||$(cam 0 0 60 0)"
    render "$who-three-quarter" "6|$g||9|0||$(cam 5 35 60 0.4)"
    render "$who-profile" "6|$g||9|0||$(cam 0 90 60 0)"
    # the face close up with the mouth closed, half and fully open
    render "$who-mouth-closed" "6|$g||9|0||$(cam 0 0 30 0)"
    render "$who-mouth-half" "6|$g||9|0||$(cam 0 20 30 0.5)"
    render "$who-mouth-open" "6|$g||9|0||$(cam 0 0 30 1)"
done
render teeth-front "9|2||$(cam 0 0 26 0)"
render occlusal-upper "9|2||$(cam -75 0 34 1)"
render occlusal-lower "9|2||$(cam 75 0 34 1)"
render lateral-left-open "9|2||$(cam 0 -70 40 1)"
render lateral-right-open "9|2||$(cam 0 70 40 1)"
render view-180 "9|3||$(cam 80 0 60 0)"
render transparent-roots "9|1||11|1||7|0|0.35||$(cam 0 20 40 0.3)"
render receding-gum "9|2||${recession}$(cam 0 0 26 0)"
render bridge "9|2||${bridge}$(cam 0 -60 30 0.6)"
edentulous=""
for q in 1 2 3 4; do for p in 1 2 3 4 5 6 7 8; do edentulous+="21|$q$p||"; done; done
render full-denture "9|2||${edentulous}13|1|0||13|2|0||$(cam 10 20 34 0.6)"
# close-ups: the crowns' occlusal anatomy of one side, the front with the gingival margin
render close-occlusal-upper "9|2||$(cam -75 -30 20 1)"
render close-occlusal-lower "9|2||$(cam 75 -30 20 1)"
render close-front "9|2||$(cam 0 0 20 0)"
render close-side "9|2||$(cam 0 -90 24 0)"
