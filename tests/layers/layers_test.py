#!/usr/bin/python3
"""The build's layer check, on a small tree of the program's shape.

    /usr/bin/python3 layers_test.py SOURCE_DIR

Each case copies tests/layers/fixture, appends its lines to the files it
names, and configures the copy with the program's own cmake/Layers.cmake.
A breach must stop the configure step with the line given; the tree as it
is, and an include whose library is linked, must configure.
"""

import os
import shutil
import subprocess
import sys
import tempfile

MENU = '#include "menu/menu.h"'
PRESENTERS_MAY = "and presenters may use only core, content, platform, base"

# (what the case shows, {file: lines appended}, the breach it must be refused
# with, or None where the tree must configure)
CASES = [
    ("the tree as it is", {}, None),
    ("a library including what another library of its folder links",
     {"app/CMakeLists.txt": "add_library(vox1_app_extra STATIC extra.cpp)\n"
                            "target_link_libraries(vox1_app_extra PRIVATE vox1_menu)",
      "app/intro.cpp": MENU},
     f'app/intro.cpp: {MENU}: built into vox1_app, which links none of vox1_menu'),
    ("the same include with its library linked",
     {"app/CMakeLists.txt": "target_link_libraries(vox1_app PRIVATE vox1_menu)", "app/intro.cpp": MENU},
     None),
    ("a MODULE target including a magazine header",
     {"frontend/window/window.cpp": MENU},
     f'frontend/window/window.cpp: {MENU}: menu/ is magazine, {PRESENTERS_MAY}'),
    ("a MODULE target linking a library of the program",
     {"frontend/window/CMakeLists.txt": "target_link_libraries(vox1-window PRIVATE vox1_frontend_core)"},
     "vox1-window (frontend/window/CMakeLists.txt) links vox1_frontend_core, "
     "but it may link no library of the program"),
    ("an executable in tools/ including more than the header-only tables",
     {"tools/picturegen/main.cpp": '#include "platform/console.h"'},
     'tools/picturegen/main.cpp: #include "platform/console.h": platform/ is platform, '
     "and tools may include only "),
    ("the #  include spelling",
     {"frontend/terminal/terminal.cpp": '#  include "menu/menu.h"'},
     f'frontend/terminal/terminal.cpp: #  include "menu/menu.h": menu/ is magazine, {PRESENTERS_MAY}'),
    ("the <...> spelling",
     {"frontend/terminal/terminal.cpp": "#include <menu/menu.h>"},
     f"frontend/terminal/terminal.cpp: #include <menu/menu.h>: menu/ is magazine, {PRESENTERS_MAY}"),
    ("a link the table does not allow",
     {"frontend/terminal/CMakeLists.txt": "target_link_libraries(vox1_terminal PRIVATE vox1_menu)"},
     f"vox1_terminal (frontend/terminal/CMakeLists.txt) links vox1_menu, which is magazine, {PRESENTERS_MAY}"),
    ("such a link does not make its include right",
     {"frontend/terminal/CMakeLists.txt": "target_link_libraries(vox1_terminal PRIVATE vox1_menu)",
      "frontend/terminal/terminal.cpp": MENU},
     f"frontend/terminal/terminal.cpp: {MENU}: menu/ is magazine, {PRESENTERS_MAY}"),
    ("a header of a project folder that is in no layer",
     {"frontend/terminal/terminal.cpp": '#include "extras/extra.h"'},
     'frontend/terminal/terminal.cpp: #include "extras/extra.h": extras/ is in no layer of cmake/Layers.cmake'),
]


# One build folder for all cases: the compiler is found once.
def configure(source_dir, work, appended):
    tree = os.path.join(work, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(os.path.join(source_dir, "tests", "layers", "fixture"), tree)
    for path, lines in appended.items():
        with open(os.path.join(tree, path), "a", encoding="utf-8") as f:
            f.write(lines + "\n")
    run = subprocess.run(
        ["cmake", "-S", tree, "-B", os.path.join(work, "build"),
         "-DVOX1_LAYERS=" + os.path.join(source_dir, "cmake", "Layers.cmake")],
        capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    source_dir = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name, appended, breach in CASES:
            code, log = configure(source_dir, work, appended)
            lines = [line.strip() for line in log.splitlines()]
            if breach is None:
                ok = code == 0
            else:
                ok = code != 0 and any(line.startswith("layers: " + breach) for line in lines)
            print(("ok      " if ok else "FAILED  ") + name)
            if not ok:
                failures += 1
                expected = "configures" if breach is None else "refused with: layers: " + breach
                print(f"  expected: {expected}\n  exit status {code}, the configure step printed:\n{log}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
