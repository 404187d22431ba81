#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The emulator itself uses our images as disks: a Linux guest, booted on
# three images attached as virtio disks, reads every byte of each back and
# reports its size in sectors and its SHA-256, then writes a mark into one
# sector of one disk and powers off. Each disk must have had exactly the
# sectors asked for and nothing but zeros; afterwards the mark must be in
# the image where the guest put it, and no image may have changed size.
# The guest is the distribution's kernel with an initramfs made here from a
# static busybox and the kernel's own virtio modules.
# Usage: qemu_guest.sh BLANKVOL
# Exits 77 (skipped) when the emulator, a kernel or busybox is missing.
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

blankvol=$(realpath "$1")
BOOT_SECONDS=60                # a hung guest fails instead of hanging the run
FIRST_MB=3                     # a.img and b.img, made in one run
SECOND_MB=5                    # c.img, made in a second run
MARK="written by the guest"
MARK_SECTOR=2049               # in b.img, past its first MiB
MODULES=(virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci virtio_blk)

optional_commands qemu-system-x86 qemu-system-x86_64 -- busybox-static busybox
busybox=$(command -v busybox)
! grep -q 'Requesting program interpreter' <<<"$(readelf -l "$busybox" 2>/dev/null)" ||
    skip "$busybox is not statically linked (Debian package busybox-static)"

# The newest cloud kernel, or else the newest of any flavour.
kernel=$(ls -1 /boot/vmlinuz-*-cloud-amd64 2>/dev/null | sort -V | tail -n 1) || true
[ -n "$kernel" ] || kernel=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1) || true
[ -n "$kernel" ] || skip "no kernel in /boot (Debian package linux-image-cloud-amd64)"
[ -r "$kernel" ] || skip "$kernel is not readable by this user"
version=${kernel#/boot/vmlinuz-}
modules_dir=/lib/modules/$version

make_work_dir
mkdir -p "$work/images" "$work/root/bin" "$work/root/modules"

# The images, made by the binary under test.
(cd "$work/images" && "$blankvol" -s "$FIRST_MB" a.img b.img 2>/dev/null) ||
    fail "blankvol -s $FIRST_MB a.img b.img failed"
(cd "$work/images" && "$blankvol" -s "$SECOND_MB" c.img 2>/dev/null) ||
    fail "blankvol -s $SECOND_MB c.img failed"
disks=(a.img b.img c.img)
sizes=($((FIRST_MB << 20)) $((FIRST_MB << 20)) $((SECOND_MB << 20)))
names=(vda vdb vdc)

# The initramfs: busybox, the virtio modules (unpacked if the kernel ships
# them compressed) and an init that does the guest's part.
cp "$busybox" "$work/root/bin/busybox"
ln -s busybox "$work/root/bin/sh"
for module in "${MODULES[@]}"; do
    file=$(find "$modules_dir/kernel" -name "$module.ko*" 2>/dev/null | head -n 1)
    [ -n "$file" ] || skip "$module is not among the modules of $version"
    case $file in
    *.ko) cp "$file" "$work/root/modules/$module.ko" ;;
    *.ko.xz) xz -dc "$file" >"$work/root/modules/$module.ko" ;;
    *.ko.zst) zstd -qdc "$file" >"$work/root/modules/$module.ko" ;;
    *) skip "$file is compressed in a way this test cannot unpack" ;;
    esac
done
cat >"$work/root/init" <<GUEST
#!/bin/sh
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in ${MODULES[*]}; do
    insmod /modules/\$module.ko || echo "BLANKVOL-FAULT insmod \$module END"
done
# The disks appear a moment after their driver loads.
tries=0
while [ ! -b /dev/${names[-1]} ] && [ \$tries -lt 100 ]; do
    sleep 0.1
    tries=\$((tries + 1))
done
for disk in ${names[*]}; do
    if [ -b /dev/\$disk ]; then
        sum=\$(sha256sum </dev/\$disk)
        echo "BLANKVOL-DISK \$disk \$(cat /sys/block/\$disk/size) \${sum%% *} END"
    fi
done
printf '%s' '$MARK' | dd of=/dev/${names[1]} bs=512 seek=$MARK_SECTOR conv=notrunc 2>/dev/null &&
    sync && echo "BLANKVOL-MARKED END"
poweroff -f
GUEST
chmod +x "$work/root/init"
(cd "$work/root" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$work/initramfs.cpio"

drives=()
for disk in "${disks[@]}"; do
    drives+=(-drive "file=$work/images/$disk,format=raw,if=virtio")
done
# Software emulation: KVM, where there is one here, makes no progress.
status=0
timeout --kill-after=5 "$BOOT_SECONDS" qemu-system-x86_64 -accel tcg -m 256M -nographic \
    -nic none -no-reboot -kernel "$kernel" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 panic=-1 quiet" "${drives[@]}" \
    </dev/null >"$work/console.log" 2>&1 || status=$?
# The kernel's messages share the console, so a report may start mid-line.
reports=$(tr -d '\r' <"$work/console.log" | grep -ao 'BLANKVOL-[A-Z]*[^E]*END' || true)
show_console() {
    echo "--- guest console (last 40 lines)" >&2
    tr -d '\r' <"$work/console.log" | tail -n 40 >&2
}
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || {
    show_console
    fail "the guest did not power off within $BOOT_SECONDS s"
}
[ "$status" -eq 0 ] || {
    show_console
    fail "qemu-system-x86_64 ended with status $status"
}

zero_digest() { head -c "$1" /dev/zero | sha256sum | cut -d' ' -f1; }

for i in "${!disks[@]}"; do
    bytes=${sizes[i]}
    line=$(grep "^BLANKVOL-DISK ${names[i]} " <<<"$reports" || true)
    if [ -z "$line" ]; then
        problem "${disks[i]}: the guest reported no disk ${names[i]}"
        continue
    fi
    read -r _ _ sectors digest _ <<<"$line"
    echo "${disks[i]} as ${names[i]}: $sectors sectors, sha256 $digest"
    [ "$sectors" = $((bytes / 512)) ] ||
        problem "${disks[i]}: the guest saw $sectors sectors, not $((bytes / 512))"
    [ "$digest" = "$(zero_digest "$bytes")" ] ||
        problem "${disks[i]}: the guest read something other than $bytes zero bytes"
done
grep -q '^BLANKVOL-MARKED END$' <<<"$reports" || problem "the guest did not write its mark"
! grep -q '^BLANKVOL-FAULT' <<<"$reports" || problem "in the guest: $(grep '^BLANKVOL-FAULT' <<<"$reports")"

# After power-off: every size as it was, and b.img zero but for the mark.
for i in "${!disks[@]}"; do
    size=$(stat -c %s "$work/images/${disks[i]}")
    [ "$size" = "${sizes[i]}" ] ||
        problem "${disks[i]} is $size bytes after the guest ran"
done
marked=$work/images/${disks[1]}
offset=$((MARK_SECTOR * 512))
[ "$(dd if="$marked" bs=1 skip="$offset" count=${#MARK} 2>/dev/null)" = "$MARK" ] ||
    problem "${disks[1]}: the mark is not at byte $offset"
bytes=${sizes[1]}
expected=$({ head -c "$offset" /dev/zero; printf '%s' "$MARK"
    head -c $((bytes - offset - ${#MARK})) /dev/zero; } | sha256sum | cut -d' ' -f1)
[ "$(sha256sum <"$marked" | cut -d' ' -f1)" = "$expected" ] ||
    problem "${disks[1]}: more changed than the guest's mark"

if [ "$failures" -ne 0 ]; then
    show_console
    exit 1
fi
echo "guest: ${#disks[@]} virtio disks read back whole and zero; the mark landed at byte $offset"
