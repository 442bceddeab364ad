# Sourced by end-to-end scripts (bash): a folder of the user's as a converter finds it, and a
# check that a run left every file in it but its own target exactly as it was.
#   plant_bystanders FOLDER       hidden ".part" files of the user's (a paused download among
#                                 them), an older WAV with an access list and mode 0640, a link
#                                 to a file outside the folder, a named pipe
#   snapshot_bystanders FOLDER TARGET...  prints what every entry but the TARGETs is: type, mode,
#                                 owner, group, size, contents' hash, link target, access list
#   snapshot_planted FOLDER [NAME...]  the same for what plant_bystanders made and the NAMEs only
#                                 (a folder that also holds files that change, such as logs)
# A check: [ "$(snapshot_bystanders F T)" = "$before" ] || fail "..."

plant_bystanders() {
  local folder="$1"
  printf 'my notes' >"$folder/.notes.part"
  head -c 20000 /dev/urandom >"$folder/.profile.part"
  printf 'RIFF$WAVEfmt ' >"$folder/.x.part"
  touch -d '1 hour ago' "$folder/.notes.part" "$folder/.profile.part" "$folder/.x.part"
  head -c 5000 /dev/urandom >"$folder/older.wav"
  chmod 0640 "$folder/older.wav"
  setfacl -m user:4242:rw-,group::---,mask::rw- "$folder/older.wav"
  chmod g-w "$folder/older.wav"
  printf 'my thesis' >"$folder/../thesis.txt"
  ln -s ../thesis.txt "$folder/link.wav"
  mkfifo "$folder/pipe"
}

# What one entry of the current folder is.
describe_entry() {
  stat -c '%n %F %a %u %g %s' -- "$1"
  if [ -L "$1" ]; then
    readlink -- "$1"
  elif [ -f "$1" ]; then
    sha256sum -- "$1"
    getfacl -cp -- "$1" 2>/dev/null
  fi
}

snapshot_bystanders() {
  local folder="$1" entry skip target
  shift
  (
    cd "$folder" || exit 1
    for entry in .[!.]* ..?* *; do
      [ -e "$entry" ] || [ -L "$entry" ] || continue
      skip=0
      for target in "$@"; do [ "$entry" = "$target" ] && skip=1; done
      [ "$skip" = 1 ] && continue
      describe_entry "$entry"
    done
    # What the link leads to, outside the folder.
    sha256sum ../thesis.txt
  )
}

snapshot_planted() {
  local folder="$1" entry
  shift
  (
    cd "$folder" || exit 1
    for entry in .notes.part .profile.part .x.part older.wav link.wav pipe "$@"; do
      describe_entry "$entry"
    done
    sha256sum ../thesis.txt
  )
}
