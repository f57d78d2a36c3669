#!/bin/busybox sh
# /init of the test machine: loads the parallel-port modules, runs lcdtool in phases and powers off.
# Before each phase the helper writes the phase's number to the marker port and after it 254, so the
# host can cut QEMU's log of port accesses into phases; the console gets "@@ phase N NAME", the
# phase's output and "@@ exit N STATUS".
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp && mount -t tmpfs tmpfs /tmp

modules=/lib/modules
if ! { insmod $modules/parport.ko && insmod $modules/parport_pc.ko && insmod $modules/ppdev.ko; }; then
  echo "@@ fatal: the parallel-port modules did not load"
  poweroff -f
fi
# devtmpfs has made /dev/parport0 for root alone; udev would give it to the group lp.
chgrp lp /dev/parport0 && chmod 660 /dev/parport0

phase=0
# run NAME COMMAND...: one phase
run() {
  phase=$((phase + 1))
  name=$1
  shift
  /bin/guest_helper mark $phase
  echo "@@ phase $phase $name"
  "$@" 2>&1
  status=$?
  /bin/guest_helper mark 254
  echo "@@ exit $phase $status"
}
# as USER COMMAND...: as that user, with the groups the user's login session holds (/etc/login-groups;
# bob was added to lp in /etc/group after he logged in)
as() {
  user=$1
  shift
  set -- $(grep "^$user:" /etc/login-groups | cut -d: -f2) -- "$@"
  /bin/guest_helper as "$@"
}

cd /scripts
run port lcdtool port
for script in *.ini; do run "ppdev $script" lcdtool play "$script"; done

# Another program holds the port: play gives up; once it is gone, play works.
/bin/guest_helper hold /dev/parport0 /tmp/held /tmp/release &
holder=$!
# A holder that failed says why on the console; the phase then shows the port free.
while [ ! -e /tmp/held ] && kill -0 $holder 2>/dev/null; do sleep 0.05; done
run "busy" lcdtool play Cls.ini
touch /tmp/release
wait $holder
run "after busy" lcdtool play Cls.ini

# Users: not in lp, in lp but not in this login, in lp.
run "user not in lp" as alice /bin/lcdtool play Cls.ini
run "user not logged in again" as bob /bin/lcdtool play Cls.ini
run "user in lp" as carol /bin/lcdtool play Cls.ini

rmmod ppdev
run "no ppdev user" as carol /bin/lcdtool play Cls.ini
for script in *.ini; do run "raw $script" lcdtool play "$script"; done

echo "@@ done"
poweroff -f
