"""Checks the calendar against Python's datetime and calendar modules.

Each line of the input file is one of
  day MJD YEAR MONTH DAY MJD_BACK   the date our civilFromMjd gives for MJD, and
                                    what our mjdFromCivil gives back for it
  leap YEAR FLAG                    our isLeapYear for YEAR (1 or 0)
"""
import calendar
import datetime
import sys

MJD_ZERO = datetime.date(1858, 11, 17)
bad = []
count = 0
with open(sys.argv[1]) as f:
    for line in f:
        fields = line.split()
        count += 1
        if fields[0] == "day":
            mjd, year, month, day, back = map(int, fields[1:])
            expected = MJD_ZERO + datetime.timedelta(days=mjd)
            if (year, month, day) != (expected.year, expected.month, expected.day) or back != mjd:
                bad.append(line.strip() + f" expected {expected}")
        elif fields[0] == "leap":
            year, flag = int(fields[1]), int(fields[2])
            if bool(flag) != calendar.isleap(year):
                bad.append(line.strip())
        else:
            bad.append("unknown line " + line.strip())
print(f"calendar oracle: {count} lines, {len(bad)} mismatches {bad[:10]}")
sys.exit(1 if bad or count == 0 else 0)
