// qvSampleObs OUTDIR [options]: writes a synthetic drift-scan observation of
// the 21-cm hydrogen line as qvFarn .txt radio data files, for trying out and
// testing the condenser. The output depends only on the options: the same
// seed gives the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/ascii.h"
#include "runtime/calendar.h"
#include "sampleobs.h"

namespace qvsampleobs {
namespace {

// Fixed observation: site, drift-scan pointing, band, receiver.
constexpr Site kSite{40.0, -100.0, 300.0};
// fileHeader prints this name as the last field of the "lat" line, so the spaces in it come after
// all the other values of that line.
constexpr char kSiteName[] = "qvSampleObs drift scan";
constexpr double kPointingAzDeg = 180.0;     // due south
constexpr double kDefaultElDeg = 60.0;       // declination +10 deg at latitude 40
constexpr double kMinElDeg = 1.0;
constexpr double kMaxElDeg = 90.0;
constexpr double kFreqMinMHz = 1419.2;       // frequency of the first bin
constexpr double kFreqMaxMHz = 1421.6;       // frequency of the last bin
constexpr double kSystemTempK = 95.0;        // receiver and spill-over
// Also used for antenna samples in --line-kms mode, where the continuum model is not evaluated.
constexpr double kColdSkyK = 3.5;            // what a REF sample sees besides the receiver
constexpr int64_t kRefEvery = 10;            // samples 0, 10, 20, ... are REF samples
constexpr double kOnSourceFraction = 0.5;    // share of each interval spent on the antenna

// Option defaults and limits.
constexpr uint64_t kDefaultSeed = 1;
constexpr int64_t kDefaultSamples = 360;
constexpr int64_t kDefaultBins = 256;
constexpr int64_t kDefaultIntervalMs = 60000;
constexpr char kDefaultStart[] = "2024-03-01 12:00:00";
constexpr int64_t kMinSamples = 2;             // sample 0 is a REF sample: keep one antenna sample
constexpr int64_t kMaxSamples = 1000000;
constexpr int64_t kMinBins = 2;
constexpr int64_t kMaxBins = 1048576;          // the most bins a data file may declare
// Checked in parseArguments once both options are known. run builds each file's whole text in
// memory before writing it, so this limit also bounds the size of a single-file run.
constexpr int64_t kMaxValues = 100000000;      // samples x bins, about 1 GB of text
constexpr int64_t kMinIntervalMs = 1;
constexpr int64_t kMaxIntervalMs = 86400000;
constexpr int64_t kMinYear = 1950;             // range of the compact solar theory
constexpr int64_t kMaxYear = 2050;
constexpr int64_t kMsPerHour = 3600000;

constexpr char kUsage[] =
    "usage: qvSampleObs OUTDIR [--seed N] [--samples N] [--bins N] [--interval-s S]\n"
    "                          [--start \"YYYY-MM-DD HH:MM:SS\"] [--files N] [--line-kms V] [--el-deg E]\n"
    "Writes a synthetic 21-cm drift scan (site lat 40, lon -100, 300 m; az 180, el 60 or --el-deg;\n"
    "1419.2 to 1421.6 MHz) as qvFarn .txt radio data files into OUTDIR (created when missing).\n"
    "Every 10th sample, from the first on, is a cold-sky REF sample for reference mode 10.\n"
    "  --seed N         noise seed, 0 to 18446744073709551615 (default 1)\n"
    "  --samples N      spectra, 2 to 1000000 (default 360)\n"
    "  --bins N         frequency bins per spectrum, 2 to 1048576 (default 256)\n"
    "  --interval-s S   seconds between samples, 0.001 to 86400, whole milliseconds (default 60)\n"
    "  --start T        UTC time of the first sample, years 1950 to 2050\n"
    "                   (default \"2024-03-01 12:00:00\"; a T between date and time is accepted)\n"
    "  --files N        files to split the samples into, 1 to samples\n"
    "                   (default: one per started hour of observation)\n"
    "  --line-kms V     instead of the Milky Way's hydrogen and continuum, one line (40 K, 3 km/s\n"
    "                   dispersion) at LSR velocity V km/s, -200 to 200, in every direction\n"
    "  --el-deg E       elevation of the due-south pointing, 1 to 90 (default 60, declination +10);\n"
    "                   the scan stays at declination E - 50. A day-long scan crosses the galactic\n"
    "                   plane at two longitudes (near 45 and 200 degrees at the default)\n"
    "Files are named sampleObs_YYYY-MM-DD_HHMMSS.txt by their first sample, so a directory\n"
    "listing reads in time order; files of earlier runs in OUTDIR are left in place.\n";

// Filled by parseArguments and passed on as const afterwards. The defaults stand for options that
// were not given. startMs has its real default parsed from kDefaultStart at the top of
// parseArguments, not here.
struct Options {
  std::string outDir;
  uint64_t seed = kDefaultSeed;
  int64_t samples = kDefaultSamples;
  int64_t bins = kDefaultBins;
  int64_t intervalMs = kDefaultIntervalMs;
  int64_t startMs = 0;   // UTC milliseconds since 1970-01-01
  // The command line can not give 0, because --files starts at 1, so 0 reliably means "not given".
  // parseArguments replaces it with a count from 1 to samples before anything is written.
  int64_t files = 0;     // 0: one per started hour
  bool singleLine = false;      // --line-kms given
  // Read only when singleLine is set, so that a line at 0 km/s can be told from no line at all.
  double lineKmS = 0.0;         // LSR velocity of the single line
  Pointing pointing{kPointingAzDeg, kDefaultElDeg};  // fixed for the whole scan
};

// The single line of --line-kms: a Gaussian of this peak and dispersion.
constexpr double kLinePeakK = 40.0;
// At the default 256 bins one bin is about 1.99 km/s wide, so the full width at half maximum,
// 2.355 x 3 = 7.1 km/s, covers between three and four bins. Far fewer bins would leave the line
// undersampled.
constexpr double kLineSigmaKmS = 3.0;
// The band reaches about -252 to +254 km/s in observed velocity. The observer's correction adds at
// most about 51 km/s (orbit 30, solar motion 20, rotation below 0.5), so a line at the limit still
// peaks inside the band. Raise this only together with the band.
constexpr double kMaxLineKmS = 200.0;

// A decimal number within low .. high.
bool parseReal(const std::string& text, double low, double high, double& value) {
  // from_chars ignores the locale and skips no leading blanks. Comparing ptr with last refuses
  // trailing text such as "5km". It does accept "nan" and "inf", but those fail the two range
  // comparisons. A value out of range has already been stored, so callers must stop on false.
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && !text.empty() && value >= low && value <= high;
}

// Civil UTC time of day split from milliseconds since the epoch.
struct CivilTime {
  int64_t year, month, day, hour, minute, second, millisecond;
};

// Splits the count into whole days for the date and a remainder for the time of day. The divisions
// truncate toward zero, so they need that remainder to be non-negative even for starts before
// 1970, where ms is negative; carryMilliseconds has to deliver it that way.
CivilTime civilTime(int64_t ms) {
  CivilTime t{};
  const qv::DayMs split = qv::carryMilliseconds(0, ms);
  int64_t msOfDay = split.ms;
  const qv::CivilDate date = qv::civilFromDays(split.day);
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  t.hour = msOfDay / kMsPerHour;
  msOfDay -= t.hour * kMsPerHour;
  t.minute = msOfDay / 60000;
  msOfDay -= t.minute * 60000;
  t.second = msOfDay / 1000;
  t.millisecond = msOfDay - t.second * 1000;
  return t;
}

// Modified Julian Date, the time argument of skyViewAt. Days are added up as integers and only the
// part of the day is a fraction, so little precision is lost: the default start, 2024-03-01
// 12:00:00, gives 60370.5.
double mjdOf(int64_t ms) {
  const qv::DayMs split = qv::carryMilliseconds(0, ms);
  return static_cast<double>(split.day + qv::kMjdOfUnixEpoch) +
         static_cast<double>(split.ms) / static_cast<double>(qv::kMsPerDay);
}

// Time stamp of a data line: YYYY-MM-DDTHH:MM:SS, with .mmm when the
// interval is not a whole number of seconds.
std::string timeStamp(int64_t ms, bool withMilliseconds) {
  // The years are held to 1950 to 2050 by parseArguments, so the longer form takes 23 characters
  // and fits the buffer easily. The casts match %lld on platforms where int64_t is long.
  const CivilTime t = civilTime(ms);
  char text[48];
  if (withMilliseconds) {
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lld", (long long)t.year,
                  (long long)t.month, (long long)t.day, (long long)t.hour, (long long)t.minute,
                  (long long)t.second, (long long)t.millisecond);
  } else {
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", (long long)t.year,
                  (long long)t.month, (long long)t.day, (long long)t.hour, (long long)t.minute,
                  (long long)t.second);
  }
  return text;
}

// Names are unique within a run: each file has at least one sample of its own, and the millisecond
// form is used whenever two samples could share a second. The time is written without colons,
// which Windows does not allow in file names. A default run starts with
// sampleObs_2024-03-01_120000.txt.
std::string fileNameFor(int64_t ms, bool withMilliseconds) {
  const CivilTime t = civilTime(ms);
  char text[64];
  if (withMilliseconds) {
    std::snprintf(text, sizeof text, "sampleObs_%04lld-%02lld-%02lld_%02lld%02lld%02lld_%03lld.txt",
                  (long long)t.year, (long long)t.month, (long long)t.day, (long long)t.hour,
                  (long long)t.minute, (long long)t.second, (long long)t.millisecond);
  } else {
    std::snprintf(text, sizeof text, "sampleObs_%04lld-%02lld-%02lld_%02lld%02lld%02lld.txt", (long long)t.year,
                  (long long)t.month, (long long)t.day, (long long)t.hour, (long long)t.minute,
                  (long long)t.second);
  }
  return text;
}

// ---- argument parsing -------------------------------------------------------

bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && !text.empty() && value >= low && value <= high;
}

// Takes the full unsigned 64-bit range, which parseInteger can not hold. from_chars reads no minus
// sign for an unsigned type, so "-1" is refused instead of wrapping around, and a number above the
// maximum reports an error.
bool parseSeed(const std::string& text, uint64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && !text.empty();
}

// Seconds as a decimal number, to whole milliseconds.
bool parseIntervalMs(const std::string& text, int64_t& ms) {
  if (text.empty()) return false;
  double seconds = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, seconds);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(seconds)) return false;
  // The tolerance of 1e-6 ms absorbs the rounding of decimal fractions in binary but not a real
  // fraction of a millisecond: "2.5" gives 2500, while "0.0015" gives 1.5, rounds to 2, differs by
  // 0.5 and is refused. The range test comes before llround, so the rounded value lies within 1 to
  // 86400000.
  const double milliseconds = seconds * 1000.0;
  if (!(milliseconds >= static_cast<double>(kMinIntervalMs) - 1e-6) ||
      !(milliseconds <= static_cast<double>(kMaxIntervalMs) + 1e-6)) {
    return false;
  }
  ms = std::llround(milliseconds);
  return std::fabs(milliseconds - static_cast<double>(ms)) <= 1e-6;
}

// Reads exactly count digits and accepts neither sign nor blank, so a field such as "-5" fails
// here although parseInteger would take it. value holds a partial result when the return is false.
bool parseDigits(const std::string& text, size_t position, size_t count, int64_t& value) {
  value = 0;
  for (size_t i = position; i < position + count; ++i) {
    if (i >= text.size() || !qv::isAsciiDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD HH:MM:SS" (or with T) to UTC milliseconds since the epoch.
bool parseStart(const std::string& text, int64_t& ms) {
  // The length test must stay first: the short-circuit keeps the fixed positions after it inside
  // the string.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
      text[13] != ':' || text[16] != ':') {
    return false;
  }
  int64_t year, month, day, hour, minute, second;
  if (!parseDigits(text, 0, 4, year) || !parseDigits(text, 5, 2, month) || !parseDigits(text, 8, 2, day) ||
      !parseDigits(text, 11, 2, hour) || !parseDigits(text, 14, 2, minute) || !parseDigits(text, 17, 2, second)) {
    return false;
  }
  // Only the lower bound of the day is tested here; the end of the month is left to the round trip
  // below. Second 60 is refused, so a leap second can not be given. The year is not limited here
  // but in parseArguments, together with the time of the last sample.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  const int64_t days = qv::daysFromCivil(year, month, day);
  const qv::CivilDate back = qv::civilFromDays(days);
  if (back.year != year || back.month != month || back.day != day) return false;  // such as February 30
  ms = days * qv::kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000;
  return true;
}

// Returns false so that parseArguments can report and leave in one statement. The usage text goes
// to stderr here, whereas --help prints it to stdout.
bool fail(const std::string& message) {
  std::fprintf(stderr, "qvSampleObs: %s\n\n%s", message.c_str(), kUsage);
  return false;
}

// Returns false after printing a message when the arguments are bad.
bool parseArguments(int argc, char** argv, Options& options) {
  if (!parseStart(kDefaultStart, options.startMs)) return fail("bad built-in start time");
  bool haveOutDir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // True when the word does not begin with "-", which makes it the directory. Option values
    // never reach this test, because they are consumed together with their option; that is why
    // "--line-kms -50" works.
    if (word.rfind("-", 0) != 0) {
      if (haveOutDir) return fail("only one OUTDIR may be given, found '" + options.outDir + "' and '" + word + "'");
      options.outDir = word;
      haveOutDir = true;
      continue;
    }
    const bool known = word == "--seed" || word == "--samples" || word == "--bins" || word == "--interval-s" ||
                       word == "--start" || word == "--files" || word == "--line-kms" || word == "--el-deg";
    if (!known) return fail("unknown option '" + word + "'");
    if (i + 1 >= argc) return fail(word + " needs a value");
    const std::string value = argv[++i];
    bool good = true;
    std::string range;
    if (word == "--seed") {
      good = parseSeed(value, options.seed);
      range = "a whole number from 0 to 18446744073709551615";
    } else if (word == "--samples") {
      good = parseInteger(value, kMinSamples, kMaxSamples, options.samples);
      range = "a whole number from 2 to 1000000";
    } else if (word == "--bins") {
      good = parseInteger(value, kMinBins, kMaxBins, options.bins);
      range = "a whole number from 2 to 1048576";
    } else if (word == "--interval-s") {
      good = parseIntervalMs(value, options.intervalMs);
      range = "seconds from 0.001 to 86400 in whole milliseconds";
    } else if (word == "--start") {
      good = parseStart(value, options.startMs);
      range = "a UTC time \"YYYY-MM-DD HH:MM:SS\"";
    } else if (word == "--line-kms") {
      good = parseReal(value, -kMaxLineKmS, kMaxLineKmS, options.lineKmS);
      options.singleLine = true;
      range = "km/s from -200 to 200";
    } else if (word == "--el-deg") {
      good = parseReal(value, kMinElDeg, kMaxElDeg, options.pointing.elDeg);
      range = "degrees from 1 to 90";
    } else {
      // The bound by the actual number of samples has to wait until after the loop, since
      // --samples may follow --files. If an option is repeated, its last value counts.
      good = parseInteger(value, 1, kMaxSamples, options.files);
      range = "a whole number from 1 to the number of samples";
    }
    if (!good) return fail("bad value '" + value + "' for " + word + ": expected " + range);
  }
  if (!haveOutDir) return fail("OUTDIR is missing");
  // For whole numbers this is the same as samples x bins > kMaxValues. With the default 256 bins
  // up to 390625 samples pass; with 1048576 bins only 95 do.
  if (options.samples > kMaxValues / options.bins) {
    return fail("--samples times --bins must not exceed 100000000");
  }
  if (options.files > options.samples) return fail("--files must not exceed --samples");
  // The largest allowed product is below 8.64e13, far from overflow. Time only moves forward from
  // the start, so checking the first and last sample covers the whole scan.
  const int64_t lastMs = options.startMs + (options.samples - 1) * options.intervalMs;
  if (civilTime(options.startMs).year < kMinYear || civilTime(lastMs).year > kMaxYear) {
    return fail("the observation must lie within the years 1950 to 2050");
  }
  if (options.files == 0) {
    const int64_t durationMs = options.samples * options.intervalMs;
    // Rounds up to started hours, counting a full interval for the last sample too: 360 samples at
    // 60 s are exactly 6 hours and give 6 files, 61 samples give 2.
    options.files = (durationMs + kMsPerHour - 1) / kMsPerHour;
    if (options.files < 1) options.files = 1;
    // Long intervals would otherwise ask for more files than samples: 2 samples a day apart span
    // 48 hours but get 2 files. run needs files <= samples so that no file is empty.
    if (options.files > options.samples) options.files = options.samples;
  }
  return true;
}

// ---- writing ----------------------------------------------------------------

void appendFormat(std::string& text, const char* format, double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  // snprintf returns the length the full text would need, which can exceed the buffer, so the
  // count is capped at the 63 characters really stored. A negative return means an error and
  // appends nothing.
  if (length > 0) text.append(buffer, static_cast<size_t>(length < 64 ? length : 63));
}

// Receiver bins: frequency of every bin and its bandpass gain.
struct Band {
  std::vector<double> observedVelocityKmS;  // radio-convention velocity of each bin
  std::vector<double> gain;
  double relativeNoise;                      // noise sigma as a fraction of the power
};

// Computed once per run, since none of it changes with time. Needs at least 2 bins, because the
// step divides by bins - 1 to place the first and last bin exactly on the band limits.
Band makeBand(const Options& options) {
  Band band;
  const auto bins = static_cast<size_t>(options.bins);
  const double stepMHz = (kFreqMaxMHz - kFreqMinMHz) / static_cast<double>(options.bins - 1);
  const double centreMHz = 0.5 * (kFreqMinMHz + kFreqMaxMHz);
  const double halfSpanMHz = 0.5 * (kFreqMaxMHz - kFreqMinMHz);
  band.observedVelocityKmS.resize(bins);
  band.gain.resize(bins);
  for (size_t k = 0; k < bins; ++k) {
    const double freqMHz = kFreqMinMHz + static_cast<double>(k) * stepMHz;
    // Positive means receding, so velocity falls as the bin number rises: from about +254 km/s in
    // the first bin to -252 km/s in the last.
    band.observedVelocityKmS[k] = kLightKmS * (kHiRestMHz - freqMHz) / kHiRestMHz;
    band.gain[k] = bandpassGain((freqMHz - centreMHz) / halfSpanMHz);
  }
  // Radiometer equation: sigma / T = 1 / sqrt(bandwidth x integration time).
  const double binWidthHz = stepMHz * 1.0e6;
  // With the defaults a bin is 9412 Hz wide and gets 30 s, so the noise is 1 / sqrt(282353), about
  // 0.19 % of the power. Four times the interval halves it; more bins raise it, as each becomes
  // narrower.
  const double integrationS = static_cast<double>(options.intervalMs) * 0.001 * kOnSourceFraction;
  band.relativeNoise = 1.0 / std::sqrt(binWidthHz * integrationS);
  return band;
}

// Covers samples first to end - 1. It draws no random numbers, so changing the header leaves the
// noise as it is. The sky position quoted is that of the file's first sample, computed just as
// appendSample does it.
std::string fileHeader(const Options& options, int64_t fileIndex, int64_t first, int64_t end, bool withMs) {
  const int64_t firstMs = options.startMs + first * options.intervalMs;
  const SkyView view = skyViewAt(kSite, options.pointing, mjdOf(firstMs));
  char line[512];
  std::string text = "from qvFarn format - synthetic sample observation written by qvSampleObs\n";
  std::snprintf(line, sizeof line, "# file %lld of %lld: samples %lld to %lld of %lld, one every %.3f s, noise seed %llu\n",
                (long long)(fileIndex + 1), (long long)options.files, (long long)first, (long long)(end - 1),
                (long long)options.samples, static_cast<double>(options.intervalMs) * 0.001,
                (unsigned long long)options.seed);
  text += line;
  text += "# drift scan: fixed azimuth and elevation, the sky drifts through the beam\n";
  std::snprintf(line, sizeof line,
                "# data line: UTC time, then %lld linear power values (arbitrary units) for the bins "
                "from freqMin to freqMax, both included\n",
                (long long)options.bins);
  text += line;
  text += "# a line ending in REF is a cold-sky reference sample without the 21-cm line (reference mode 10)\n";
  std::snprintf(line, sizeof line,
                "# first sample %s: RA %.4f h, Dec %.4f deg, gLon %.4f deg, gLat %.4f deg, VLSR %.3f km/s\n",
                timeStamp(firstMs, withMs).c_str(), view.raHours, view.decDeg, view.gLonDeg, view.gLatDeg,
                view.vlsrKmS);
  text += line;
  std::snprintf(line, sizeof line, "lat %.6f lon %.6f amslM %.3f name %s\n", kSite.latDeg, kSite.lonDeg,
                kSite.heightM, kSiteName);
  text += line;
  std::snprintf(line, sizeof line, "freqMinMHz %.6f freqMaxMHz %.6f freqBinQty %lld\n", kFreqMinMHz, kFreqMaxMHz,
                (long long)options.bins);
  text += line;
  std::snprintf(line, sizeof line, "azDeg %.6f elDeg %.6f\n", options.pointing.azDeg, options.pointing.elDeg);
  text += line;
  return text;
}

// One data line: the spectrum of sample i, drawing one noise value per bin.
void appendSample(const Options& options, const Band& band, int64_t i, bool withMs, Rng& rng,
                  std::vector<double>& profile, std::string& text) {
  const int64_t ms = options.startMs + i * options.intervalMs;
  // i counts through the whole observation, not within a file, so the reference cadence carries on
  // across file boundaries.
  const bool isRef = i % kRefEvery == 0;
  const VelocityGrid grid = defaultVelocityGrid();
  const SkyView view = skyViewAt(kSite, options.pointing, mjdOf(ms));
  double skyK = kColdSkyK;
  // For REF samples and in single-line mode, profile keeps whatever the last call left in it; the
  // loop below does not read it in those cases. The caller owns the vector so that it can be
  // reused from sample to sample.
  if (!isRef && !options.singleLine) {
    hiBrightnessK(view.gLonDeg, view.gLatDeg, grid, profile);
    skyK = continuumK(view.gLonDeg, view.gLatDeg);
  }
  // Measured from the start of the observation, so the drift runs on smoothly from file to file.
  // It is one factor for the whole spectrum; sample 60 at the default interval is at 1.0 hours.
  const double drift = gainDrift(static_cast<double>(i * options.intervalMs) / static_cast<double>(kMsPerHour));
  text += timeStamp(ms, withMs);
  for (size_t k = 0; k < band.gain.size(); ++k) {
    double temperatureK = kSystemTempK + skyK;
    // Observed velocity = LSR velocity + the observer's correction.
    if (!isRef && options.singleLine) {
      // The peak falls where the observed velocity equals lineKmS + vlsrKmS. As vlsrKmS changes
      // during the scan, the line wanders across the bins although its LSR velocity is fixed.
      const double offset = (band.observedVelocityKmS[k] - view.vlsrKmS - options.lineKmS) / kLineSigmaKmS;
      temperatureK += kLinePeakK * std::exp(-0.5 * offset * offset);
    } else if (!isRef) {
      temperatureK += profileAt(profile, grid, band.observedVelocityKmS[k] - view.vlsrKmS);
    }
    // The noise scales with the total power, so a strong line is noisier than the empty band. REF
    // samples draw noise as well: every sample uses one value per bin whatever the mode, so the
    // same seed, samples and bins give the same noise sequence with or without --line-kms. Values
    // come in pairs, and with an odd number of bins the spare goes to the first bin of the next
    // sample.
    const double power = drift * band.gain[k] * temperatureK * (1.0 + band.relativeNoise * nextGaussian(rng));
    appendFormat(text, " %.3f", power);
  }
  text += isRef ? " REF\n" : "\n";
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
  // Binary mode keeps "\n" a single byte on Windows too, so the output is the same on each
  // platform. An existing file of the same name is replaced.
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "qvSampleObs: can not open '%s' for writing: %s\n", path.string().c_str(),
                 std::strerror(errno));
    return false;
  }
  const size_t written = std::fwrite(text.data(), 1, text.size(), file);
  // Buffered data may reach the disk only at this point, so a full disk can show up here even
  // after a complete fwrite. The file is closed before either result is tested, which releases it
  // on failure as well.
  const bool closed = std::fclose(file) == 0;
  if (written != text.size() || !closed) {
    std::fprintf(stderr, "qvSampleObs: can not write '%s'\n", path.string().c_str());
    return false;
  }
  return true;
}

bool makeOutDir(const std::string& outDir) {
  std::error_code error;
  std::filesystem::create_directories(outDir, error);
  // This test decides, not the error code, so a directory that already exists is accepted. The
  // code only adds a reason to the message.
  if (!std::filesystem::is_directory(outDir)) {
    std::fprintf(stderr, "qvSampleObs: can not create directory '%s'%s%s\n", outDir.c_str(),
                 error ? ": " : "", error ? error.message().c_str() : "");
    return false;
  }
  return true;
}

// Returns the exit status: 0 on success or help, 1 on bad arguments or a failed write. Help is
// recognised only as the first argument. Arguments are checked in full before the directory is
// created, so a mistyped option leaves nothing behind.
int run(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options options;
  if (!parseArguments(argc, argv, options)) return 1;
  if (!makeOutDir(options.outDir)) return 1;

  // --start has no fraction of a second, so with whole-second intervals every sample falls on a
  // full second. The choice is made once, so stamps and file names keep one form throughout the
  // run.
  const bool withMs = options.intervalMs % 1000 != 0;
  const Band band = makeBand(options);
  // One generator serves all files and must be used in sample order. The data lines therefore do
  // not depend on --files; only the headers and the places of the cuts do.
  Rng rng = makeRng(options.seed);
  std::vector<double> profile;
  std::string text;
  int64_t refCount = 0;
  for (int64_t f = 0; f < options.files; ++f) {
    // The end of one file is the start of the next, so no sample is lost or doubled, and sizes
    // differ by at most one: 10 samples in 3 files split into 0-2, 3-5 and 6-9.
    const int64_t first = f * options.samples / options.files;
    const int64_t end = (f + 1) * options.samples / options.files;
    text = fileHeader(options, f, first, end, withMs);
    for (int64_t i = first; i < end; ++i) {
      appendSample(options, band, i, withMs, rng, profile, text);
      if (i % kRefEvery == 0) ++refCount;
    }
    const std::filesystem::path path =
        std::filesystem::path(options.outDir) / fileNameFor(options.startMs + first * options.intervalMs, withMs);
    // Stops at the first failure; files already written stay in the directory.
    if (!writeFile(path, text)) return 1;
    std::printf("  %s  %lld samples\n", path.string().c_str(), (long long)(end - first));
  }
  const int64_t lastMs = options.startMs + (options.samples - 1) * options.intervalMs;
  std::printf("qvSampleObs: %lld files, %lld samples (%lld REF) of %lld bins, %s to %s UTC\n",
              (long long)options.files, (long long)options.samples, (long long)refCount, (long long)options.bins,
              timeStamp(options.startMs, withMs).c_str(), timeStamp(lastMs, withMs).c_str());
  return 0;
}

}  // namespace
}  // namespace qvsampleobs

int main(int argc, char** argv) { return qvsampleobs::run(argc, argv); }
