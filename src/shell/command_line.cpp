/*
 * Turns the argument list into one settings record in a single pass, or gives nothing and a reason
 * at the first bad argument. Each option takes its value by moving the loop index on, so the loop
 * does not meet that value again as an option. A repeated single option overwrites the earlier
 * one, while stalls, abilities and flags add up. Texts are mostly stored as given: whether a file
 * or ability exists, or whether options fit together, is not tested here.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <charconv>

namespace bb {
namespace {

// The whole text must be a number: "12" and "-3" pass, while "12s", "+12", " 12", an empty text
// and a number too large for long long fail. After "12s" the output already holds 12, so callers
// must look at the result first.
bool ParseInt(const std::string& s, long long& out) {
  const auto* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string* error) {
  CommandLine c;
  // Failing returns an empty optional, so the partly filled record does not reach the caller. The
  // error pointer may be null when the reason is not wanted.
  auto fail = [&](const std::string& why) -> std::optional<CommandLine> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    // This reference stays on the option's own text after value() moves the index, which the
    // shared --min-rank and --max-rank branch needs for its message and its choice of field.
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: "--song --autoplay" makes "--autoplay" the
    // song and does not switch autoplay on. It returns false, with the index unmoved, when the
    // option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the list still fails the whole
      // call.
      c.help = true;
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--level") {
      long long n = 0;
      // The range is tested on the long long before the cast, so the int cannot overflow. The
      // order of the tests matters too: n is read only after parsing has succeeded.
      if (!value(v) || !ParseInt(v, n) || n < 1 || n > 1000) return fail("--level needs a level number (1, 2, ...)");
      c.level = static_cast<int>(n);
    } else if (a == "--song") {
      if (!value(c.song)) return fail("--song needs a song file");
    } else if (a == "--difficulty") {
      if (!value(v)) return fail("--difficulty needs relax, normal, hard or terror");
      // The cast to unsigned char is needed because tolower is undefined for negative char values.
      // "HARD" is accepted and stored as "hard".
      std::transform(v.begin(), v.end(), v.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      if (v != "relax" && v != "normal" && v != "hard" && v != "terror")
        return fail("--difficulty must be relax, normal, hard or terror, not '" + v + "'");
      c.difficulty = v;
    } else if (a == "--results") {
      if (!value(c.results)) return fail("--results needs a file name");
    } else if (a == "--replay") {
      if (!value(c.replay)) return fail("--replay needs a replay file");
    } else if (a == "--save-replay") {
      if (!value(c.saveReplay)) return fail("--save-replay needs a file name");
    } else if (a == "--clock-report") {
      if (!value(c.clockReport)) return fail("--clock-report needs a file name");
    } else if (a == "--stall-main") {
      if (!value(v)) return fail("--stall-main needs S:MS[,S:MS...]");
      std::size_t from = 0;
      // The <= lets an empty last item be seen: "5:200," has size 6 and from becomes 6, so the
      // empty item is rejected instead of ignored. An empty value fails in the same way.
      while (from <= v.size()) {
        // When no comma is left, find gives npos, the largest value, and the minimum turns it into
        // the end of the text. For "5:200,12:50" the items end at 5 and 11; from then becomes 12
        // and the loop stops.
        const std::size_t comma = std::min(v.find(',', from), v.size());
        const std::string item = v.substr(from, comma - from);
        const std::size_t colon = item.find(':');
        long long at = 0, ms = 0;
        // The missing colon must be tested first, since colon + 1 would wrap to 0 for npos. Only
        // the first colon splits, so "5:200:3" fails on its second part, "200:3".
        if (colon == std::string::npos || !ParseInt(item.substr(0, colon), at) || !ParseInt(item.substr(colon + 1), ms) ||
            at < 0 || ms < 1 || ms > 10000)
          return fail("--stall-main needs S:MS[,S:MS...] with whole seconds and 1 to 10000 ms, not '" + item + "'");
        c.mainStalls.emplace_back(static_cast<double>(at), static_cast<int>(ms));
        from = comma + 1;
      }
      // Orders the stalls by time and then by length, so "12:50,5:200" starts with the one at 5 s.
      // A repeated option sorts its items in with the earlier ones, and equal times are kept.
      std::sort(c.mainStalls.begin(), c.mainStalls.end());
    } else if (a == "--data") {
      // An empty argument still counts as a value for value(), so it needs its own test, made
      // after the field has been filled.
      if (!value(c.data) || c.data.empty()) return fail("--data needs a folder (an empty path is not one)");
    } else if (a == "--seed") {
      long long n = 0;
      // Read as a signed number, so the highest seed accepted is the largest long long, although
      // the result is cast to unsigned.
      if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--seed needs a whole number");
      c.seed = static_cast<unsigned long long>(n);
    } else if (a == "--restart-at") {
      long long n = 0;
      if (!value(v) || !ParseInt(v, n) || n < 1) return fail("--restart-at needs a whole number of seconds");
      c.restartAt = static_cast<double>(n);
    } else if (a == "--ability") {
      if (!value(v) || v.empty()) return fail("--ability needs an ability's key (see --list-abilities)");
      // Repeats are kept, even of the same key, and the key is not compared with the catalogue
      // here.
      c.abilities.push_back(v);
    } else if (a == "--slips") {
      long long n = 0;
      if (!value(v) || !ParseInt(v, n) || n < 0 || n > 100) return fail("--slips needs a number from 0 to 100");
      c.slips = static_cast<int>(n);
    } else if (a == "--frame-rate") {
      long long n = 0;
      if (!value(v) || !ParseInt(v, n) || n < 10 || n > 240) return fail("--frame-rate needs a number from 10 to 240");
      c.frameRate = static_cast<int>(n);
    } else if (a == "--screenshot-on") {
      // Only a missing word fails; the word itself is stored without comparing it with the list in
      // the message.
      if (!value(c.screenshotOn)) {
        return fail("--screenshot-on needs far, disc, miss, miniboss, jump, hit, weapon, sparks, idle_sword, "
                    "idle_disc, idle_scythe or pickup");
      }
    } else if (a == "--write-samples") {
      if (!value(v)) return fail("--write-samples needs a folder");
      // Of the flags, this one alone adds to flagValues, so the two lists do not share indexes:
      // "--log --write-samples out" gives two flags but one value, at index 0.
      c.flags.push_back(a);
      c.flagValues.push_back(v);
    } else if (a == "--make-tournament") {
      if (!value(c.makeTournament) || c.makeTournament.empty()) return fail("--make-tournament needs a song file");
    } else if (a == "--title") {
      if (!value(c.title)) return fail("--title needs the tournament's title");
    } else if (a == "--end") {
      if (!value(c.endTime)) return fail("--end needs the end time, \"dd/MM/yyyy H:mm\" (UTC)");
    } else if (a == "--out") {
      if (!value(c.out) || c.out.empty()) return fail("--out needs a folder");
    } else if (a == "--min-rank" || a == "--max-rank") {
      long long n = 0;
      if (!value(v) || !ParseInt(v, n) || n < 0 || n > 99) return fail(a + " needs a player level from 0 to 99");
      (a == "--min-rank" ? c.minRank : c.maxRank) = static_cast<int>(n);
    } else if (a == "--virtual-gamepad") {
      if (!value(c.virtualGamepad) || c.virtualGamepad.empty())
        return fail("--virtual-gamepad needs a file or named pipe of button names");
    } else if (a == "--scene") {
      if (!value(c.scene)) return fail("--scene needs a menu scene (LevelSelection, MetaGame, ...)");
    } else if (a == "--demo-ui" || a == "--screenshot" || a == "--serialization-test" || a == "--log" ||
               a == "--keep-progress" || a == "--list-abilities" || a == "--shop" || a == "--tutorial" ||
               a == "--dump-rules") {
      // Stored with its dashes, as Has expects to be asked.
      c.flags.push_back(a);
    } else if (a.rfind("-", 0) == 0) {
      // Only the first character is tested, so a lone "-" also counts as an unknown option.
      return fail("unknown option '" + a + "'");
    } else {
      return fail("unexpected argument '" + a + "'");
    }
  }
  return c;
}

// Finds just what Parse put in the flag list. Options with their own field, such as --autoplay,
// --headless and --help, are not there and give false.
bool CommandLine::Has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// The limits and defaults in this text are written by hand, apart from the checks in Parse, so a
// change to a range such as 10 to 240 for --frame-rate must be made in both places and in the
// error message.
std::string CommandLine::Usage() {
  return "Usage: beatbrawl [options]\n"
         "  --level N                 play built-in level N straight away\n"
         "  --song FILE               play your own song (.mp3, .flac, .ogg, .oga, .opus, .wav)\n"
         "  --difficulty D            relax, normal, hard or terror\n"
         "  --autoplay                a built-in player strikes on the beat\n"
         "  --headless                no window or sound card, as fast as the CPU allows\n"
         "  --results FILE.json       write the run's numbers when it ends\n"
         "  --replay FILE.xml         watch a saved replay (with --headless: play it and report its numbers)\n"
         "  --save-replay FILE.xml    write the run's replay to FILE when it ends\n"
         "  --clock-report FILE.json  a line per beat tick: when it ticked and when the sound card played it\n"
         "  --stall-main S:MS,...     in a window: the game stalls MS ms once the song is S s in\n"
         "  --data DIR                keep settings, replays and caches in DIR\n"
         "  --keep-progress           with --autoplay or --headless: keep the experience, unlocks and scores\n"
         "                            the run earns (else they stay out of your profile); the built-in\n"
         "                            player's runs are then named for the board like yours\n"
         "  --restart-at S            in a window: pause S seconds into the song, restart, quit 3 s later\n"
         "  --seed N                  repeat a run exactly\n"
         "  --ability KEY             switch an ability on for this run (repeatable; keys: --list-abilities)\n"
         "  --list-abilities          print the ability catalogue's keys, one a line\n"
         "  --shop                    open the ability shop\n"
         "  --tutorial                start the tutorial (with --headless --autoplay --results: played through)\n"
         "  --slips N                 with --autoplay: after N of every 100 presses a second one off the beat\n"
         "  --frame-rate N            with --headless: N frames a second (10 to 240; 60 when not given)\n"
         "  --demo-ui                 the presentation demo (every widget, animation, touch controls)\n"
         "  --screenshot              with --demo-ui: a screenshot after two seconds; with --level: 20 s into the song; then quit\n"
         "  --screenshot-on WHAT      with --level: a screenshot at the first far, disc, miss, miniboss, jump, hit, weapon,\n"
         "                            sparks, idle_sword, idle_disc, idle_scythe or pickup; then quit\n"
         "  --serialization-test      read Rating/default_enemy_set and write it back to the data folder\n"
         "  --write-samples DIR       write sample enemy and chunk sets into DIR\n"
         "  --dump-rules              print the blow rules and each enemy kind's costs as JSON (for the level generator)\n"
         "  --scene NAME              open the menus at NAME (LevelSelection, MetaGame, MetaGameCustom, Settings, Calib_125)\n"
         "  --make-tournament SONG    with --title T --end \"dd/MM/yyyy H:mm\" (UTC) --out DIR: write a tournament\n"
         "                            for any web host (the list tournaments.xml and the event's three\n"
         "                            documents); --difficulty, --min-rank N and --max-rank N are optional\n"
         "  --virtual-gamepad FILE    in a window: a gamepad pressed by the button names read from FILE\n"
         "                            (a named pipe works: one name a line, A, B, Start, DPadDown, ...)\n"
         "  --log                     write the log (release builds keep it off)\n"
         "  --help                    show this text\n";
}

}  // namespace bb
