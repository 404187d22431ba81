#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lint_check.sh fails, for each linter, on a tree of its own with one file
# spoiled, naming the finding; and passes the same tree unspoiled.
# Usage: lint_check_test.sh SOURCE_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"

source_dir=$(realpath "$1")
make_work_dir
# tree NAME: a tree holding the real settings, page and manifest, and a
# sound script of each kind.
tree() {
    local t=$work/$1
    mkdir -p "$t/man" "$t/src" "$t/lib"
    cp "$source_dir/.shellcheckrc" "$t/"
    cp "$source_dir/man/blankvol.1" "$t/man/"
    cp "$source_dir/src/blankvol.manifest" "$t/src/"
    printf '#!/usr/bin/env bash\n# shellcheck source=lib/lib.sh\nsource "$(dirname "$0")/lib/lib.sh"\nsay "$(date)"\n' >"$t/run.sh"
    printf '# shellcheck shell=bash\nsay() {\n    echo "$1"\n}\n' >"$t/lib/lib.sh"
    printf '#!/bin/sh\nset -e\necho "plain sh"\n' >"$t/plain.sh"
    printf '#!/usr/bin/env python3\nimport sys\nprint(sys.argv)\n' >"$t/tool.py"
    printf '#!/usr/bin/env bash\npython3 - "$0" <<'"'"'PY'"'"'\nimport sys\nprint(sys.argv)\nPY\n' >"$t/embeds.sh"
    chmod +x "$t/run.sh" "$t/plain.sh" "$t/tool.py" "$t/embeds.sh"
}
# row NAME LINTER MESSAGE [FILE SED]: the tree with SED run on FILE (or
# as it is) judged by LINTER.
row() {
    local name=$1 linter=$2 message=$3
    tree "$name"
    if [ $# -gt 3 ]; then
        sed -i -E "$5" "$work/$name/$4"
        ! cmp -s "$work/sound/$4" "$work/$name/$4" || fail "$name: '$5' changes nothing in $4"
    fi
    judged_by "$name" "$message" "$here/lint_check.sh" "$work/$name" "$linter"
}
tree sound
for linter in shellcheck pyflakes mandoc xmllint checkbashisms; do
    judged_here "$here/lint_check.sh" "$work/sound" "$linter"
done

row sh-unquoted shellcheck "run.sh:4:5: warning: Quote this to prevent word splitting. [SC2046]" \
    run.sh 's/say "\$\(date\)"/say $(date)/'
row sh-in-the-library shellcheck "lib/lib.sh:3:10: note: Double quote to prevent globbing" \
    lib/lib.sh 's/echo "\$1"/echo $1/'
row sh-no-shebang shellcheck "run.sh is executable but has no #! line" run.sh '1d'
row sh-plain-script shellcheck "plain.sh:3:6: error: Couldn't parse this double quoted string" \
    plain.sh 's/echo "plain sh"/echo "plain sh/'
row py-unused pyflakes "tool.py:2:1: 'os' imported but unused" tool.py 's/^import sys$/import os, sys/'
row py-in-a-script pyflakes "embeds.sh:2.py:1:1: 'os' imported but unused" embeds.sh 's/^import sys$/import os, sys/'
# (The argument in a variable: as text here, the check would read it.)
inline="-c 'import os'"
row py-in-a-c-argument pyflakes "embeds.sh:6.py:1:1: 'os' imported but unused" embeds.sh \
    "\$ a python3 $inline"
row page-no-title mandoc "mandoc finds (status" man/blankvol.1 '/^\.TH /d'
row manifest-not-well-formed xmllint "xmllint finds (status" src/blankvol.manifest 's|</compatibility>|</>|'
row manifest-guid-changed xmllint "names Windows 8.1, but holds no supportedOS {1f676c76-80e1-4239-95bb-83d0f6d0da78}" \
    src/blankvol.manifest 's/(supportedOS Id="\{1f676c76-80e1-4239-95bb-83d0f6d0da7)8/\19/'
row manifest-comment-guid-wrong xmllint "gives Windows 8 as {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e39}, which is not that system's GUID" \
    src/blankvol.manifest 's/^( *Windows 8 +\{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e3)8\}/\19}/'
row manifest-system-unnamed xmllint "holds supportedOS {e2011457-1546-43c5-a5fe-008deee3d3f0}, which its comment does not name" \
    src/blankvol.manifest '/^ *Windows Vista +\{/d'
row manifest-system-missing xmllint "names Windows 7, but holds no supportedOS {35138b9a-5d96-4fbd-8e2d-a2440225f93a}" \
    src/blankvol.manifest '/supportedOS Id="\{35138b9a/d'
row sh-bashism checkbashisms "possible bashism in" plain.sh 's/^echo "plain sh"$/[[ -n x ]] \&\& echo "plain sh"/'

finish "lint checks: shellcheck, pyflakes (files and embedded Python), mandoc, xmllint (well formed, each system named by its GUID) and checkbashisms each fail on a spoiled file and pass the sound tree"
