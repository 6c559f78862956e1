#!/usr/bin/env bash
# Checks the export and import tables of the built DLLs against what hosts rely on, reading them
# with objdump -p:
#   Qo_Halyard.dll: ordinal base 1; ordinals 1 to 5 without names, 6 KvGetFileInfo and
#                   7 KvGetIpodGeneration by name, and the extended exports by name and ordinal
#                   (8 KvGetFileTags, 9 KvGetDeviceInfo, 10 KvListTracks, 11 KvAddTrack,
#                   12 KvDeleteTrack, 13 KvListPlaylists, 14 KvGetPlaylistTracks,
#                   15 KvCreatePlaylist, 16 KvUpdatePlaylist, 17 KvDeletePlaylist,
#                   18 KvUpdateTrack, 19 KvInitDevice, 20 KvSetTrackArtwork), all
#                   undecorated on x86 as on x64;
#   Qo_Log.dll:     ordinal base 1, LogText @1 and LogFormat @2, no names;
#   Qo_Halyard.dll imports from Qo_Log.dll exactly ordinals 1 and 2, and by nothing else;
#   neither DLL, nor halyard.exe beside them, needs a run-time DLL that Windows does not ship;
#   a host linked through the import libraries (HOST) imports 1 to 5 of Qo_Halyard.dll by
#   ordinal and the named ones by their plain names, and 1, 2 of Qo_Log.dll by ordinal.
# Any difference fails, with the tables as read and as expected side by side.
#
#   pe_tables.sh OBJDUMP FOLDER [HOST]   (FOLDER holds Qo_Halyard.dll and Qo_Log.dll; without
#                                         HOST, as scripts/package runs it, the DLLs alone)
set -euo pipefail

objdump="$1"
folder="$2"
host="${3:-}"

# The export table in one normal form: the header counts, one line per address-table slot,
# one line per name with the ordinal it belongs to.
exports() {
  "$objdump" -p "$1" | awk '
    function hex(text,   value, i) {
      value = 0
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
      return value
    }
    /^Ordinal Base/ { base = $3; print "ordinal base " base }
    /^Number in:/ { counts = 1; next }
    counts && /^[ \t]*Export Address Table/ { print "functions " hex($NF) }
    counts && /^[ \t]*\[Name Pointer\/Ordinal\] Table/ { print "names " hex($NF); counts = 0 }
    /^Export Address Table -- Ordinal Base/ { slots = 1; next }
    slots && /^[ \t]*\[ *[0-9]+\] \+base\[ *[0-9]+\]/ {
      match($0, /\+base\[ *[0-9]+\]/); ordinal = substr($0, RSTART + 6, RLENGTH - 7) + 0
      print "ordinal " ordinal " " (($0 ~ /Forwarder/) ? "forwarder" : "function")
      next
    }
    slots && /^$/ { slots = 0 }
    /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    names && /^[ \t]*\[ *[0-9]+\] / {
      match($0, /\[ *[0-9]+\]/); slot = substr($0, RSTART + 1, RLENGTH - 2) + 0
      name = $0; sub(/^[ \t]*\[ *[0-9]+\] /, "", name)
      print "name " name " ordinal " (slot + base)
      next
    }
    names && /^$/ { names = 0 }
  '
}

# The imports of one DLL from another, one line per entry: by ordinal or by name.
imports_from() {
  "$objdump" -p "$1" | awk -v dll="$2" '
    /^[ \t]*DLL Name: / { inside = (tolower($3) == tolower(dll)); next }
    inside && /^[ \t]*vma:/ { next }
    inside && /^$/ { inside = 0 }
    inside && NF >= 2 {
      if ($NF == "<none>" && NF == 3) print "ordinal " ($2 + 0)
      else print "name " $3
    }
  '
}

# The DLLs a DLL imports from, lower case, sorted.
imported_dlls() {
  "$objdump" -p "$1" | awk '/^[ \t]*DLL Name: / { print tolower($3) }' | sort -u
}

failures=0
compare() {
  local what="$1" expected="$2" actual="$3"
  if [[ "$expected" == "$actual" ]]; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /' || true
    failures=$((failures + 1))
  fi
}

for file in "$folder/Qo_Halyard.dll" "$folder/Qo_Log.dll" ${host:+"$host"}; do
  [[ -f "$file" ]] || { echo "FAILED: $file not found"; exit 1; }
done

compare "Qo_Halyard.dll export table" "ordinal base 1
functions 20
names 15
ordinal 1 function
ordinal 2 function
ordinal 3 function
ordinal 4 function
ordinal 5 function
ordinal 6 function
ordinal 7 function
ordinal 8 function
ordinal 9 function
ordinal 10 function
ordinal 11 function
ordinal 12 function
ordinal 13 function
ordinal 14 function
ordinal 15 function
ordinal 16 function
ordinal 17 function
ordinal 18 function
ordinal 19 function
ordinal 20 function
name KvAddTrack ordinal 11
name KvCreatePlaylist ordinal 15
name KvDeletePlaylist ordinal 17
name KvDeleteTrack ordinal 12
name KvGetDeviceInfo ordinal 9
name KvGetFileInfo ordinal 6
name KvGetFileTags ordinal 8
name KvGetIpodGeneration ordinal 7
name KvGetPlaylistTracks ordinal 14
name KvInitDevice ordinal 19
name KvListPlaylists ordinal 13
name KvListTracks ordinal 10
name KvSetTrackArtwork ordinal 20
name KvUpdatePlaylist ordinal 16
name KvUpdateTrack ordinal 18" "$(exports "$folder/Qo_Halyard.dll")"

compare "Qo_Log.dll export table" "ordinal base 1
functions 2
names 0
ordinal 1 function
ordinal 2 function" "$(exports "$folder/Qo_Log.dll")"

compare "Qo_Halyard.dll imports from Qo_Log.dll" "ordinal 1
ordinal 2" "$(imports_from "$folder/Qo_Halyard.dll" Qo_Log.dll | sort)"

# Only DLLs that every Windows has, and Qo_Log.dll: no libstdc++, libgcc or winpthread DLL.
system_dlls="^(kernel32|user32|advapi32|msvcrt|ntdll|shell32|ole32)\.dll$|^api-ms-win-"
for dll in Qo_Halyard.dll Qo_Log.dll; do
  foreign="$(imported_dlls "$folder/$dll" | grep -Ev "$system_dlls" | grep -vx "qo_log.dll" || true)"
  compare "$dll needs no DLL beyond Windows and Qo_Log.dll" "" "$foreign"
done
# The sample host ships beside them, and needs nothing else either.
if [[ -f "$folder/halyard.exe" ]]; then
  foreign="$(imported_dlls "$folder/halyard.exe" | grep -Ev "$system_dlls" |
    grep -vx -e "qo_log.dll" -e "qo_halyard.dll" || true)"
  compare "halyard.exe needs no DLL beyond Windows, Qo_Halyard.dll and Qo_Log.dll" "" "$foreign"
fi
compare "Qo_Log.dll imports nothing of Qo_Halyard" "" \
  "$(imported_dlls "$folder/Qo_Log.dll" | grep -x "qo_halyard.dll" || true)"

if [[ -n "$host" ]]; then
  compare "host imports from Qo_Halyard.dll through the import library" "name KvGetDeviceInfo
name KvGetFileInfo
name KvGetFileTags
name KvGetIpodGeneration
name KvListTracks
ordinal 1
ordinal 2
ordinal 3
ordinal 4
ordinal 5" "$(imports_from "$host" Qo_Halyard.dll | sort)"
  compare "host imports from Qo_Log.dll through the import library" "ordinal 1
ordinal 2" "$(imports_from "$host" Qo_Log.dll | sort)"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures checks failed"
  exit 1
fi
