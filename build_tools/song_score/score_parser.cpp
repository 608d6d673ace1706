/*
 * Reads a score's text line by line and turns it into a list of notes. Header fields and
 * instruments go straight into the Score, while tracks, sections and the form collect in a
 * WrittenScore that flattenScore turns into notes at the end. Between lines the parser remembers
 * whether the header is over, which instrument still lacks operators and which section is open,
 * and a new statement first has to settle what the lines above left unfinished. Names are looked
 * up as they are met, so instruments must precede their tracks, and tracks and sections their
 * uses. The first failure sets the shared error text and ends the parse.
 */
#include "build_tools/song_score/score_parser.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "build_tools/song_score/score_flattening.h"
#include "build_tools/song_score/score_syntax.h"
#include "build_tools/song_score/written_score.h"

namespace build_tools {

namespace {

// The CMF clock ticks in a minute, which the tempo and ticks per quarter
// must multiply to.
constexpr uint32_t kClockTicksPerMinute = 60U * kCmfClockTicksPerSecond;
constexpr size_t kMaxStringBytes = 255;
constexpr uint32_t kMaxRepeatCount = 99;

// The order is part of the meaning: parseTrack adds a name's index to kFirstDrumChannel, so "tom"
// lands on kFirstDrumChannel + 2. Reordering the names would move the drums to other channels.
constexpr std::string_view kDrumNames[] = {"bass-drum", "snare", "tom", "cymbal", "hi-hat"};

enum class HeaderField { Title, Composer, Remarks, Tempo, TicksPerQuarter, Meter, Rhythm };

// One header keyword, the field it sets, and whether finishHeader insists on it.
struct HeaderFieldName {
    HeaderField field = HeaderField::Title;
    std::string_view name;
    bool required = false;
};

// Used twice: parseLine recognises header lines by it and finishHeader looks for missing ones. A
// new field needs a row here and a case in parseHeaderField.
constexpr HeaderFieldName kHeaderFields[] = {
    {HeaderField::Title, "title", true},
    {HeaderField::Composer, "composer", true},
    {HeaderField::Remarks, "remarks", false},
    {HeaderField::Tempo, "tempo", true},
    {HeaderField::TicksPerQuarter, "ticks-per-quarter", true},
    {HeaderField::Meter, "meter", true},
    {HeaderField::Rhythm, "rhythm", true},
};

// Which operator line may come next. An instrument line leads to ExpectModulatorOrOperator; a
// modulator line then leads to ExpectCarrier, while a carrier or a single operator line completes
// the instrument and returns to None.
enum class InstrumentStage { None, ExpectModulatorOrOperator, ExpectCarrier };

// Good for one source only: parse resets the score but not the parser's own state. It keeps
// references to the caller's score and error text, which must outlive it.
class ScoreParser {
public:
    ScoreParser(Score& score, std::string& error) : score_(score), error_(error) {}

    bool parse(std::string_view source);

private:
    bool parseLine(size_t line, std::string_view text);
    bool parseHeaderField(size_t line, const HeaderFieldName& field, std::string_view value);
    bool finishHeader(size_t line);
    bool parseInstrument(size_t line, std::span<const std::string_view> words);
    bool parseOperatorLine(size_t line, std::string_view keyword, std::span<const std::string_view> words);
    bool finishInstrument(size_t line);
    bool parseTrack(size_t line, std::span<const std::string_view> words);
    bool parseSection(size_t line, std::span<const std::string_view> words);
    bool parsePartLine(size_t line, std::string_view trackName, std::string_view text);
    bool parseForm(size_t line, std::span<const std::string_view> words);
    bool closeSection();

    // Part parsing.
    bool barLine(size_t line, Part& part);
    bool endRepeat(size_t line, Part& part, uint32_t count);
    bool addEvent(size_t line, Part& part, std::vector<uint8_t> keys, bool isRest,
                  std::optional<uint32_t> explicitDuration, uint8_t velocity);
    // Returns nothing on failure, with the error already set.
    std::optional<uint32_t> durationTicks(size_t line, std::string_view text);
    bool keyOf(size_t line, std::string_view text, uint8_t& key);

    uint32_t barTicks() const { return build_tools::barTicks(score_); }
    std::string describeBars(uint32_t ticks) const;

    Score& score_;
    std::string& error_;

    // Where each header field was read. It serves to refuse duplicates, to find missing fields and
    // to name the right line when two fields do not agree.
    std::map<HeaderField, size_t> headerLines_;
    // Set by the first statement that is not a header field; from then on header fields are
    // refused.
    bool headerDone_ = false;

    InstrumentStage instrumentStage_ = InstrumentStage::None;
    // Kept because a missing operator line is only noticed further down, and the message should
    // point back to the instrument.
    size_t instrumentLine_ = 0;

    WrittenScore written_;
    // An index into written_.sections, empty while no section accepts part lines.
    std::optional<size_t> openSection_;
    // The track of the last part line, which a line starting with '|' continues.
    std::optional<std::string> lastPartTrack_;
};

// Strips comments, feeds each line to parseLine, then settles whatever is still pending at the end
// of the text and flattens the result.
bool ScoreParser::parse(std::string_view source) {
    score_ = Score{};
    // Drops a UTF-8 byte order mark, which would otherwise stick to the first keyword and make it
    // unknown.
    if (source.starts_with("\xEF\xBB\xBF")) {
        source.remove_prefix(3);
    }
    size_t line = 0;
    size_t position = 0;
    while (position < source.size()) {
        // With no newline left, find returns npos and min turns that into the size, so a last line
        // without a newline is read too.
        const size_t end = std::min(source.find('\n', position), source.size());
        std::string_view text = source.substr(position, end - position);
        // Blank and comment lines count as well, so the numbers in messages match those of a text
        // editor.
        ++line;
        // A comment starts with a '#' that begins a word: the '#' in C#4 is a sharp.
        for (size_t index = 0; index < text.size(); ++index) {
            // This runs before the kind of line is known, so it applies to header text too: "title
            // Etude #2" gives the title "Etude".
            if (text[index] == '#' && (index == 0 || isSpace(text[index - 1]))) {
                text = text.substr(0, index);
                break;
            }
        }
        if (!parseLine(line, trim(text))) {
            return false;
        }
        position = end + 1;
    }
    // What is missing at the end is missing on the last line.
    line = std::max<size_t>(line, 1);
    // A source with nothing but header lines never reached the statement that would have ended the
    // header, so the check is made here.
    if (!headerDone_ && !finishHeader(line)) {
        return false;
    }
    // The last instrument or section has no following statement to trigger its checks.
    if (!finishInstrument(line) || !closeSection()) {
        return false;
    }
    if (written_.form.empty()) {
        error_ = at(line) + "the score has no form line";
        return false;
    }
    return flattenScore(written_, line, score_, error_);
}

// The order of the tests matters: continued bars, header fields, operator lines, parts, and last
// the statements that end an open section.
bool ScoreParser::parseLine(size_t line, std::string_view text) {
    if (text.empty()) {
        return true;
    }
    // Tested before the line is split, because such a line has no keyword. It carries on the part
    // named most recently in the open section.
    if (text.front() == '|') {
        if (!openSection_ || !lastPartTrack_) {
            error_ = at(line) + "a line of bars outside any part";
            return false;
        }
        return parsePartLine(line, *lastPartTrack_, text);
    }
    const std::vector<std::string_view> words = splitWords(text);
    const std::string_view keyword = words.front();
    const std::span<const std::string_view> rest = std::span(words).subspan(1);

    for (const HeaderFieldName& field : kHeaderFields) {
        if (keyword == field.name) {
            if (headerDone_) {
                error_ = at(line) + quoted(keyword) + " belongs to the header, which comes before everything else";
                return false;
            }
            // Takes the rest of the line as written rather than its words, so spaces inside a
            // title survive.
            return parseHeaderField(line, field, trim(text.substr(keyword.size())));
        }
    }
    // The first statement of any other kind ends the header. The code below can therefore rely on
    // the meter, the ticks per quarter and the rhythm mode.
    if (!headerDone_ && !finishHeader(line)) {
        return false;
    }

    // Operator lines must be handled before finishInstrument, which would refuse the very line
    // that completes the instrument.
    if (keyword == "modulator" || keyword == "carrier" || keyword == "operator") {
        return parseOperatorLine(line, keyword, rest);
    }
    if (!finishInstrument(line)) {
        return false;
    }
    // The colon may touch the first token, as in "lead:C4", so the name is cut from the first word
    // and the bars from the whole text. A colon at the very start names no track and falls
    // through.
    if (const size_t colon = keyword.find(':'); colon != std::string_view::npos && colon > 0) {
        if (!openSection_) {
            error_ = at(line) + "a part (" + quoted(keyword.substr(0, colon + 1)) + ") outside any section";
            return false;
        }
        return parsePartLine(line, keyword.substr(0, colon), text.substr(colon + 1));
    }
    // Any statement from here on ends the open section, even a track line. Closing it also sets
    // its length, which the form needs.
    if (!closeSection()) {
        return false;
    }
    if (keyword == "instrument") {
        return parseInstrument(line, rest);
    }
    if (keyword == "track") {
        return parseTrack(line, rest);
    }
    if (keyword == "section") {
        return parseSection(line, rest);
    }
    if (keyword == "form") {
        return parseForm(line, rest);
    }
    error_ = at(line) + "unknown statement " + quoted(keyword);
    return false;
}

// Checks one field by itself. Rules that involve two fields wait for finishHeader, since the
// fields may come in any order.
bool ScoreParser::parseHeaderField(size_t line, const HeaderFieldName& field, std::string_view value) {
    if (const auto earlier = headerLines_.find(field.field); earlier != headerLines_.end()) {
        error_ = at(line) + "a second " + quoted(field.name) + " line (the first is line " +
                 std::to_string(earlier->second) + ")";
        return false;
    }
    headerLines_.emplace(field.field, line);
    const std::string name(field.name);
    switch (field.field) {
    case HeaderField::Title:
    case HeaderField::Composer:
    case HeaderField::Remarks: {
        // An empty value is refused even for the optional remarks; a score without remarks leaves
        // the line out.
        if (value.empty() || value.size() > kMaxStringBytes) {
            error_ = at(line) + "the " + name + " must be 1-" + std::to_string(kMaxStringBytes) + " characters";
            return false;
        }
        for (const char character : value) {
            // Bytes from 0x80 up fail whether char is signed or not: they are either negative, and
            // so below 0x20, or above 0x7E. Tabs are refused too.
            if (character < 0x20 || character > 0x7E) {
                error_ = at(line) + "the " + name + " must be printable ASCII";
                return false;
            }
        }
        std::string& target = field.field == HeaderField::Title      ? score_.title
                              : field.field == HeaderField::Composer ? score_.composer
                                                                     : score_.remarks;
        target = value;
        return true;
    }
    case HeaderField::Tempo:
    case HeaderField::TicksPerQuarter: {
        // The two numbers must multiply to kClockTicksPerMinute, so neither can be larger than it.
        const std::optional<uint32_t> number = parseNumber(value, kClockTicksPerMinute);
        if (!number || *number == 0) {
            error_ =
                at(line) + name + " " + quoted(value) + " is not a number 1-" + std::to_string(kClockTicksPerMinute);
            return false;
        }
        (field.field == HeaderField::Tempo ? score_.tempoBpm : score_.ticksPerQuarter) = static_cast<uint16_t>(*number);
        return true;
    }
    case HeaderField::Meter: {
        const size_t slash = value.find('/');
        uint32_t beats = 0;
        uint32_t note = 0;
        // A missing slash or an unreadable number leaves a zero, so the single test below catches
        // every malformed meter.
        if (slash != std::string_view::npos) {
            beats = parseNumber(value.substr(0, slash), 32).value_or(0);
            note = parseNumber(value.substr(slash + 1), 16).value_or(0);
        }
        // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and
        // is refused.
        if (beats == 0 || note == 0 || (note & (note - 1)) != 0) {
            error_ = at(line) + "meter " + quoted(value) +
                     " is not beats/note, as in 4/4 (1-32 beats of a 1, 2, 4, 8 or 16 note)";
            return false;
        }
        score_.beatsPerBar = static_cast<uint16_t>(beats);
        score_.beatNote = static_cast<uint16_t>(note);
        return true;
    }
    case HeaderField::Rhythm:
        if (value != "on" && value != "off") {
            error_ = at(line) + "rhythm " + quoted(value) + " is neither on nor off";
            return false;
        }
        score_.rhythmMode = value == "on" ? RhythmMode::On : RhythmMode::Off;
        return true;
    }
    return true;
}

// Runs once, at the first statement after the header or at the end of the text, and makes the
// checks that need several fields.
bool ScoreParser::finishHeader(size_t line) {
    headerDone_ = true;
    for (const HeaderFieldName& field : kHeaderFields) {
        if (field.required && !headerLines_.contains(field.field)) {
            error_ = at(line) + "the header has no " + quoted(field.name) +
                     " line (the header comes before everything else)";
            return false;
        }
    }
    // Both fields are required and so have been found by now. The later of the two lines is
    // blamed, as that is where the pair was completed.
    const size_t timingLine = std::max(headerLines_[HeaderField::Tempo], headerLines_[HeaderField::TicksPerQuarter]);
    // Tempo and resolution trade off against each other: 120 beats a minute at 48 ticks per
    // quarter makes 5760 ticks a minute, which fits a clock of 96 ticks a second and no other.
    if (uint32_t{score_.tempoBpm} * score_.ticksPerQuarter != kClockTicksPerMinute) {
        error_ = at(timingLine) + "tempo " + std::to_string(score_.tempoBpm) + " at " +
                 std::to_string(score_.ticksPerQuarter) + " ticks per quarter does not fit the driver's clock of " +
                 std::to_string(kCmfClockTicksPerSecond) + " ticks a second: tempo times ticks-per-quarter must be " +
                 std::to_string(kClockTicksPerMinute);
        return false;
    }
    // Bar lengths are compared as whole ticks later on. 3/8 at 48 ticks per quarter gives 576 / 8
    // = 72 ticks; 7/16 at 2 ticks per quarter gives 56 / 16 and is refused.
    if ((score_.beatsPerBar * 4U * score_.ticksPerQuarter) % score_.beatNote != 0) {
        error_ = at(headerLines_[HeaderField::Meter]) + "a bar of " + std::to_string(score_.beatsPerBar) + "/" +
                 std::to_string(score_.beatNote) + " is not a whole number of ticks";
        return false;
    }
    return true;
}

// Reads the settings that belong to the whole instrument; the operators follow on lines of their
// own.
bool ScoreParser::parseInstrument(size_t line, std::span<const std::string_view> words) {
    // An '=' in the first word means that the name was left out and the settings began at once.
    if (words.empty() || words.front().find('=') != std::string_view::npos) {
        error_ = at(line) + "an instrument needs a name";
        return false;
    }
    const std::string_view name = words.front();
    for (const Instrument& instrument : score_.instruments) {
        if (instrument.name == name) {
            error_ = at(line) + "a second instrument named " + quoted(name);
            return false;
        }
    }
    if (score_.instruments.size() == kMaxInstruments) {
        error_ = at(line) + "more than " + std::to_string(kMaxInstruments) + " instruments";
        return false;
    }
    Fields fields;
    if (!parseFields(line, words.subspan(1), fields, error_)) {
        return false;
    }
    const std::string what = "instrument " + quoted(name);
    Instrument instrument;
    instrument.name = name;
    uint32_t feedback = 0;
    std::string_view connection;
    // The chain stops at the first failure, so its message is the one kept. Leftovers are checked
    // last, once the known fields have been taken.
    if (!takeNumberField(line, fields, "feedback", what, 0, 7, feedback, error_) ||
        !takeField(line, fields, "connection", what, connection, error_) ||
        !refuseLeftovers(line, fields, what, error_)) {
        return false;
    }
    if (connection != "fm" && connection != "additive") {
        error_ = at(line) + "connection=" + std::string(connection) + " is neither fm nor additive";
        return false;
    }
    instrument.feedback = static_cast<uint8_t>(feedback);
    instrument.connection = connection == "fm" ? Connection::FrequencyModulation : Connection::Additive;
    // Stored before its operators are known. The stage set below marks it as incomplete, and
    // parseOperatorLine fills in this last element.
    score_.instruments.push_back(instrument);
    instrumentStage_ = InstrumentStage::ExpectModulatorOrOperator;
    instrumentLine_ = line;
    return true;
}

bool ScoreParser::parseOperatorLine(size_t line, std::string_view keyword, std::span<const std::string_view> words) {
    // A finished instrument fits neither case, so a second carrier line, or an operator line with
    // no instrument above it, is refused here.
    const bool fitsStage = (instrumentStage_ == InstrumentStage::ExpectModulatorOrOperator && keyword != "carrier") ||
                           (instrumentStage_ == InstrumentStage::ExpectCarrier && keyword == "carrier");
    if (!fitsStage) {
        error_ = at(line) + "a " + std::string(keyword) + " line belongs " +
                 (instrumentStage_ == InstrumentStage::ExpectCarrier
                      ? "nowhere here: the instrument above needs its carrier line"
                  : keyword == "carrier" ? "after its instrument's modulator line"
                                         : "right after its instrument line");
        return false;
    }
    Fields fields;
    if (!parseFields(line, words, fields, error_)) {
        return false;
    }
    const std::string what = "the " + std::string(keyword);
    OperatorSettings settings;
    uint32_t multiplier = 0;
    uint32_t level = 0;
    uint32_t attack = 0;
    uint32_t decay = 0;
    uint32_t sustain = 0;
    uint32_t release = 0;
    std::string_view keyScaleLevel;
    std::string_view wave;
    // All eight of these are required. The values go through 32-bit locals because takeNumberField
    // writes that type; the ranges let the later casts keep every value.
    if (!takeNumberField(line, fields, "mult", what, 0, 15, multiplier, error_) ||
        !takeField(line, fields, "ksl", what, keyScaleLevel, error_) ||
        !takeNumberField(line, fields, "level", what, 0, 63, level, error_) ||
        !takeNumberField(line, fields, "attack", what, 0, 15, attack, error_) ||
        !takeNumberField(line, fields, "decay", what, 0, 15, decay, error_) ||
        !takeNumberField(line, fields, "sustain", what, 0, 15, sustain, error_) ||
        !takeNumberField(line, fields, "release", what, 0, 15, release, error_) ||
        !takeField(line, fields, "wave", what, wave, error_)) {
        return false;
    }
    settings.multiplier = static_cast<uint8_t>(multiplier);
    settings.totalLevel = static_cast<uint8_t>(level);
    settings.attackRate = static_cast<uint8_t>(attack);
    settings.decayRate = static_cast<uint8_t>(decay);
    settings.sustainLevel = static_cast<uint8_t>(sustain);
    settings.releaseRate = static_cast<uint8_t>(release);

    // The register's key scale level bits in order of their values: 0, 3, 1.5
    // and 6 dB per octave.
    static constexpr std::string_view kKeyScaleLevels[] = {"0", "3", "1.5", "6"};
    const auto* keyScale = std::ranges::find(kKeyScaleLevels, keyScaleLevel);
    if (keyScale == std::end(kKeyScaleLevels)) {
        error_ = at(line) + "ksl=" + std::string(keyScaleLevel) + " is not 0, 1.5, 3 or 6";
        return false;
    }
    // The position in the table is the stored value, which is why the table is not in rising
    // order: ksl=3 stores 1 and ksl=1.5 stores 2.
    settings.keyScaleLevel = static_cast<uint8_t>(keyScale - std::begin(kKeyScaleLevels));

    // The index is cast straight to Waveform, so this order must stay that of the enumerators.
    static constexpr std::string_view kWaveforms[] = {"sine", "half-sine", "abs-sine", "quarter-sine"};
    const auto* waveform = std::ranges::find(kWaveforms, wave);
    if (waveform == std::end(kWaveforms)) {
        error_ = at(line) + "wave=" + std::string(wave) + " is not sine, half-sine, abs-sine or quarter-sine";
        return false;
    }
    settings.waveform = static_cast<Waveform>(waveform - std::begin(kWaveforms));

    // The flags are bare words without a value. Each recognised one is erased, and erase already
    // yields the next position, so only unknown words advance the iterator; those stay behind for
    // refuseLeftovers.
    for (auto word = fields.words.begin(); word != fields.words.end();) {
        bool* bit = *word == "tremolo"      ? &settings.tremolo
                    : *word == "vibrato"    ? &settings.vibrato
                    : *word == "sustaining" ? &settings.sustaining
                    : *word == "ksr"        ? &settings.keyScaleRate
                                            : nullptr;
        if (bit == nullptr) {
            ++word;
            continue;
        }
        *bit = true;
        word = fields.words.erase(word);
    }
    if (!refuseLeftovers(line, fields, what, error_)) {
        return false;
    }

    // The stage test above guarantees that the last instrument is the one waiting for operators.
    Instrument& instrument = score_.instruments.back();
    if (keyword == "carrier") {
        instrument.carrier = settings;
        instrumentStage_ = InstrumentStage::None;
    } else if (keyword == "modulator") {
        instrument.modulator = settings;
        instrumentStage_ = InstrumentStage::ExpectCarrier;
    } else {
        // A single operator line gives modulator and carrier the same settings and completes the
        // instrument at once.
        instrument.modulator = settings;
        instrument.carrier = settings;
        instrumentStage_ = InstrumentStage::None;
    }
    return true;
}

// Passes when no instrument is pending. Otherwise the error stands on the line that came too early
// and mentions the instrument's own line.
bool ScoreParser::finishInstrument(size_t line) {
    if (instrumentStage_ == InstrumentStage::None) {
        return true;
    }
    error_ =
        at(line) + "instrument " + quoted(score_.instruments.back().name) + " (line " +
        std::to_string(instrumentLine_) + ") needs " +
        (instrumentStage_ == InstrumentStage::ExpectCarrier ? "a carrier line after its modulator line"
                                                            : "a modulator and a carrier line, or one operator line");
    return false;
}

// Separates text that is no note from a note that MIDI cannot express, so that each gets its own
// message.
bool ScoreParser::keyOf(size_t line, std::string_view text, uint8_t& key) {
    const std::optional<int> parsed = parseKey(text);
    if (!parsed) {
        error_ = at(line) + "bad note " + quoted(text) +
                 " (a note is a letter A-G, an optional # or b, and an octave -1 to 9, as in C#4)";
        return false;
    }
    // The spelling allows more than the range does: with C-1 as key 0, G9 is 127 and G#9 would be
    // 128.
    if (*parsed < 0 || *parsed > kMaxMidiValue) {
        error_ = at(line) + "note " + quoted(text) + " lies outside the MIDI keys C-1 to G9";
        return false;
    }
    key = static_cast<uint8_t>(*parsed);
    return true;
}

// Builds a track completely before adding it to the list, so a failed line leaves no half-read
// track behind.
bool ScoreParser::parseTrack(size_t line, std::span<const std::string_view> words) {
    if (words.empty() || words.front().find('=') != std::string_view::npos) {
        error_ = at(line) + "a track needs a name";
        return false;
    }
    const std::string_view name = words.front();
    for (const Track& track : written_.tracks) {
        if (track.name == name) {
            error_ = at(line) + "a second track named " + quoted(name);
            return false;
        }
    }
    Fields fields;
    if (!parseFields(line, words.subspan(1), fields, error_)) {
        return false;
    }
    const std::string what = "track " + quoted(name);
    Track track;
    track.name = name;
    track.line = line;

    std::string_view channel;
    if (!takeField(line, fields, "channel", what, channel, error_)) {
        return false;
    }
    // A channel is either a drum's name or a number; the names are tried first.
    const auto* drum = std::ranges::find(kDrumNames, channel);
    if (drum != std::end(kDrumNames)) {
        if (score_.rhythmMode != RhythmMode::On) {
            error_ = at(line) + "channel=" + std::string(channel) + " needs rhythm mode on";
            return false;
        }
        track.channel = static_cast<uint8_t>(kFirstDrumChannel + (drum - std::begin(kDrumNames)));
    } else {
        const std::optional<uint32_t> number = parseNumber(channel, kMidiChannels);
        if (!number || *number == 0) {
            error_ = at(line) + "channel=" + std::string(channel) +
                     " is neither a channel 1-16 nor one of bass-drum, snare, tom, cymbal, hi-hat";
            return false;
        }
        // Channels are written from 1 and stored from 0, so channel=1 is stored as 0.
        track.channel = static_cast<uint8_t>(*number - 1);
    }
    // Decided by the channel and not by how it was written: with rhythm mode on, a number that
    // falls in the drum range makes a drum track just as a name does.
    track.isDrum = score_.rhythmMode == RhythmMode::On && track.channel >= kFirstDrumChannel;
    // One track per channel. flattenForm stores programs by channel and depends on this.
    for (const Track& other : written_.tracks) {
        if (other.channel == track.channel) {
            error_ = at(line) + "channel " + std::to_string(track.channel + 1) + " already belongs to track " +
                     quoted(other.name) + " (line " + std::to_string(other.line) + ")";
            return false;
        }
    }

    std::string_view instrument;
    if (!takeField(line, fields, "instrument", what, instrument, error_)) {
        return false;
    }
    const auto found = std::ranges::find(score_.instruments, instrument, &Instrument::name);
    if (found == score_.instruments.end()) {
        error_ = at(line) + "unknown instrument " + quoted(instrument);
        return false;
    }
    // The program number is the instrument's position in the score, so instruments must keep the
    // order in which they were read.
    track.program = static_cast<uint8_t>(found - score_.instruments.begin());

    uint32_t velocity = 0;
    if (!takeNumberField(line, fields, "velocity", what, 1, kMaxMidiValue, velocity, error_)) {
        return false;
    }
    track.velocity = static_cast<uint8_t>(velocity);
    // Gate, accent and key are optional, so their presence is tested first; without them the track
    // keeps its defaults.
    if (fields.values.contains("gate") &&
        !takeNumberField(line, fields, "gate", what, 1, 100, track.gatePercent, error_)) {
        return false;
    }
    if (fields.values.contains("accent")) {
        uint32_t accent = 0;
        if (!takeNumberField(line, fields, "accent", what, 1, kMaxMidiValue, accent, error_)) {
            return false;
        }
        track.accentVelocity = static_cast<uint8_t>(accent);
    }
    // The key that 'x' and 'X' steps play. A track without one is accepted here and refused only
    // when a grid needs it.
    if (fields.values.contains("key")) {
        std::string_view keyText;
        uint8_t key = 0;
        if (!takeField(line, fields, "key", what, keyText, error_) || !keyOf(line, keyText, key)) {
            return false;
        }
        track.key = key;
    }
    if (!refuseLeftovers(line, fields, what, error_)) {
        return false;
    }
    written_.tracks.push_back(track);
    return true;
}

// Opens a section for the part lines that follow. The previous one has already been checked and
// closed by parseLine.
bool ScoreParser::parseSection(size_t line, std::span<const std::string_view> words) {
    if (words.size() != 1) {
        error_ = at(line) + "a section line is 'section NAME'";
        return false;
    }
    for (const Section& section : written_.sections) {
        if (section.name == words.front()) {
            error_ = at(line) + "a second section named " + quoted(words.front()) + " (the first is line " +
                     std::to_string(section.line) + ")";
            return false;
        }
    }
    Section section;
    section.name = words.front();
    section.line = line;
    written_.sections.push_back(section);
    openSection_ = written_.sections.size() - 1;
    // Forgets the last track, so a line starting with '|' cannot carry on a part of the previous
    // section; the new section must name a track first.
    lastPartTrack_.reset();
    return true;
}

// Converts a duration, read as a fraction of a whole note, to ticks.
std::optional<uint32_t> ScoreParser::durationTicks(size_t line, std::string_view text) {
    const std::optional<Fraction> fraction = parseDuration(text);
    if (!fraction) {
        error_ = at(line) + "bad duration " + quoted(text) +
                 " (durations are w h q e s t, then . for dotted or 3 for a triplet)";
        return std::nullopt;
    }
    const uint32_t wholeTicks = 4U * score_.ticksPerQuarter;
    // Rounding would let notes drift off the bar lines, so only exact durations pass. At 48 ticks
    // per quarter a whole note is 192 ticks: 3/8 of it is 72 and 1/12 is 16, but 1/128 is refused.
    if ((wholeTicks * fraction->numerator) % fraction->denominator != 0) {
        error_ = at(line) + "duration " + quoted(text) + " is not a whole number of ticks at " +
                 std::to_string(score_.ticksPerQuarter) + " ticks per quarter";
        return std::nullopt;
    }
    return wholeTicks * fraction->numerator / fraction->denominator;
}

// For error messages: with bars of 480 ticks, 1000 ticks read "2 bars and 40 ticks".
std::string ScoreParser::describeBars(uint32_t ticks) const {
    const uint32_t bars = ticks / barTicks();
    const uint32_t remainder = ticks % barTicks();
    std::string text = std::to_string(bars) + (bars == 1 ? " bar" : " bars");
    if (remainder != 0) {
        text += " and " + std::to_string(remainder) + (remainder == 1 ? " tick" : " ticks");
    }
    return text;
}

// A bar line takes no time; it only checks that exactly one bar has passed since the last one.
bool ScoreParser::barLine(size_t line, Part& part) {
    const uint32_t sinceBarLine = part.positionTicks - part.lastBarLineTicks;
    // Zero is allowed so that a line may end with '|' and the next may begin with one. An
    // incomplete bar is refused even at the start of a part.
    if (sinceBarLine != 0 && sinceBarLine != barTicks()) {
        error_ = at(line) + "this bar of track " + quoted(written_.tracks[part.track].name) + " lasts " +
                 std::to_string(sinceBarLine) + " ticks; a bar of " + std::to_string(score_.beatsPerBar) + "/" +
                 std::to_string(score_.beatNote) + " is " + std::to_string(barTicks());
        return false;
    }
    part.lastBarLineTicks = part.positionTicks;
    return true;
}

// Writes a repeat out in full by copying its events, so later steps need not know about repeats.
// The count includes the pass already written.
bool ScoreParser::endRepeat(size_t line, Part& part, uint32_t count) {
    if (!barLine(line, part)) {
        return false;
    }
    if (part.tiePending) {
        error_ = at(line) + "a tie cannot run into a repeat";
        return false;
    }
    // With no '|:' open, the repeat reaches back to the start of the part.
    const Repeat repeat = part.repeat.value_or(Repeat{0, 0, part.firstLine});
    part.repeat.reset();
    const uint32_t lengthTicks = part.positionTicks - repeat.startTick;
    // Fixed before copying, as the list grows inside the loop and would otherwise feed on its own
    // copies.
    const size_t lastEvent = part.events.size();
    // Multiplied in 64 bits, and tested before any copy is made.
    if (uint64_t{lengthTicks} * count + part.positionTicks > kMaxSongTicks) {
        error_ = at(line) + "this repeat makes the part far too long";
        return false;
    }
    for (uint32_t copy = 1; copy < count; ++copy) {
        for (size_t index = repeat.firstEvent; index < lastEvent; ++index) {
            // Taken by value: push_back may move the events and leave a reference dangling.
            PartEvent event = part.events[index];
            // Repeating 960 ticks three times from tick 0 adds copies that start at 960 and 1920,
            // and the part then stands at 2880.
            event.startTick += lengthTicks * copy;
            part.events.push_back(event);
        }
    }
    part.positionTicks += lengthTicks * (count - 1);
    // The end of the last copy counts as a bar line; otherwise the next '|' would measure from
    // before the copies and fail.
    part.lastBarLineTicks = part.positionTicks;
    return true;
}

// Places one note, chord or rest at the part's current position and moves the position on. After a
// tie it lengthens the previous event instead.
bool ScoreParser::addEvent(size_t line, Part& part, std::vector<uint8_t> keys, bool isRest,
                           std::optional<uint32_t> explicitDuration, uint8_t velocity) {
    if (explicitDuration) {
        // A written duration also becomes the default for what follows, including later lines of
        // the same part.
        part.durationTicks = explicitDuration;
    }
    if (!part.durationTicks) {
        error_ = at(line) + "this note has no duration, and none comes before it in the part";
        return false;
    }
    const uint32_t duration = *part.durationTicks;
    if (part.positionTicks + uint64_t{duration} > kMaxSongTicks) {
        error_ = at(line) + "the part is far too long";
        return false;
    }
    if (part.tiePending) {
        PartEvent& tied = part.events.back();
        // The keys are compared as lists. That works for chords because parsePartLine sorts them.
        if (isRest || keys != tied.keys) {
            error_ = at(line) + "the tie from line " + std::to_string(part.tieLine) + " must lead to the same notes";
            return false;
        }
        // A note of 48 ticks tied to one of 24 becomes a single event of 72, which keeps the first
        // note's velocity and line and is struck once.
        tied.durationTicks += duration;
        part.tiePending = false;
    } else if (!isRest) {
        PartEvent event;
        event.startTick = part.positionTicks;
        event.durationTicks = duration;
        event.keys = std::move(keys);
        event.velocity = velocity;
        event.line = line;
        part.events.push_back(std::move(event));
    }
    // Rests move the position too, though they store no event.
    part.positionTicks += duration;
    return true;
}

// Works through the tokens of one line of a part. The Part holds everything that must survive the
// line: position, default duration, velocity, open repeat and pending tie.
bool ScoreParser::parsePartLine(size_t line, std::string_view trackName, std::string_view text) {
    const auto track = std::ranges::find(written_.tracks, trackName, &Track::name);
    if (track == written_.tracks.end()) {
        error_ = at(line) + "unknown track " + quoted(trackName);
        return false;
    }
    const size_t trackIndex = static_cast<size_t>(track - written_.tracks.begin());
    lastPartTrack_ = track->name;
    Section& section = written_.sections[*openSection_];
    // Naming the same track again in a section carries on its part rather than starting a second
    // one.
    auto part = std::ranges::find(section.parts, trackIndex, &Part::track);
    if (part == section.parts.end()) {
        Part fresh;
        fresh.track = trackIndex;
        fresh.firstLine = line;
        // A part starts from the track's velocity, so a "vel=" lasts to the end of the part and
        // does not reach other sections.
        fresh.velocity = track->velocity;
        section.parts.push_back(fresh);
        // push_back may have moved the parts, so the iterator is taken anew.
        part = section.parts.end() - 1;
    }
    part->lastLine = line;

    const std::vector<std::string_view> tokens = partTokens(text);
    // The duration right after an event is that event's.
    size_t index = 0;
    // The result has two layers. An empty outer optional means a bad duration with the error set;
    // an empty inner one means that none was written, and addEvent then uses the part's default.
    // The index moves only when a token is used.
    const auto explicitDuration = [&]() -> std::optional<std::optional<uint32_t>> {
        if (index < tokens.size() && looksLikeDuration(tokens[index]) &&
            tokens[index].find('=') == std::string_view::npos) {
            const std::optional<uint32_t> ticks = durationTicks(line, tokens[index]);
            if (!ticks) {
                return std::nullopt;
            }
            ++index;
            return std::optional<uint32_t>(ticks);
        }
        return std::optional<uint32_t>();
    };

    while (index < tokens.size()) {
        // From here the index points past the token, so a branch that needs more, such as a chord
        // or a duration, reads on from there.
        const std::string_view token = tokens[index++];
        if (token == "|") {
            if (!barLine(line, *part)) {
                return false;
            }
        } else if (token == "|:") {
            if (!barLine(line, *part)) {
                return false;
            }
            if (part->repeat) {
                error_ = at(line) + "a repeat inside the repeat from line " + std::to_string(part->repeat->line);
                return false;
            }
            if (part->tiePending) {
                error_ = at(line) + "a tie cannot run into a repeat";
                return false;
            }
            // Marks the first event and the tick of the repeated passage, which is all that
            // endRepeat needs to copy it.
            part->repeat = Repeat{part->events.size(), part->positionTicks, line};
        } else if (token == ":|" || token == ":|:" || token.starts_with(":|x")) {
            // ":|" plays the passage twice and ":|x3" three times, while ":|:" ends one repeat and
            // opens the next.
            uint32_t count = 2;
            if (token.starts_with(":|x")) {
                const std::optional<uint32_t> parsed = parseNumber(token.substr(3), kMaxRepeatCount);
                if (!parsed || *parsed < 2) {
                    error_ =
                        at(line) + quoted(token) + ": a repeat plays 2-" + std::to_string(kMaxRepeatCount) + " times";
                    return false;
                }
                count = *parsed;
            }
            if (!endRepeat(line, *part, count)) {
                return false;
            }
            if (token == ":|:") {
                // Must follow endRepeat: only then do the event count and position lie beyond the
                // copies.
                part->repeat = Repeat{part->events.size(), part->positionTicks, line};
            }
        } else if (token == "~") {
            // The last event must end exactly at the current position. After a rest it does not,
            // so a tie cannot follow one.
            if (part->events.empty() || part->tiePending ||
                part->events.back().startTick + part->events.back().durationTicks != part->positionTicks) {
                error_ = at(line) + "a tie '~' must follow a note or chord";
                return false;
            }
            part->tiePending = true;
            part->tieLine = line;
        } else if (token.starts_with("vel=")) {
            const std::optional<uint32_t> velocity = parseNumber(token.substr(4), kMaxMidiValue);
            if (!velocity || *velocity == 0) {
                error_ = at(line) + quoted(token) + ": a velocity is 1-127";
                return false;
            }
            // Affects events from here on; those already added keep their velocity.
            part->velocity = static_cast<uint8_t>(*velocity);
        } else if (isGridRun(token)) {
            // Each character is one step of the part's default duration. With steps of 12 ticks,
            // "x..X" takes 48 ticks and strikes at 0 and 36, the second time with the accent
            // velocity.
            for (const char step : token) {
                if (step != '.' && !track->key) {
                    error_ = at(line) + "track " + quoted(track->name) + " has no key= for its x hits";
                    return false;
                }
                if (step == '.' && part->tiePending) {
                    error_ = at(line) + "the tie from line " + std::to_string(part->tieLine) +
                             " must lead to the same notes";
                    return false;
                }
                const uint8_t velocity = step == 'X' ? track->accentVelocity : part->velocity;
                std::vector<uint8_t> keys;
                if (step != '.') {
                    keys.push_back(*track->key);
                }
                // Steps carry no duration of their own, so a grid before any duration in the part
                // fails in addEvent.
                if (!addEvent(line, *part, std::move(keys), step == '.', std::nullopt, velocity)) {
                    return false;
                }
            }
        } else if (looksLikeDuration(token)) {
            const std::optional<uint32_t> ticks = durationTicks(line, token);
            if (!ticks) {
                return false;
            }
            // A duration that does not directly follow a note, chord or rest plays nothing and
            // only sets the default.
            part->durationTicks = ticks;
        } else if (token == "r" || token == "[" || (token[0] >= 'A' && token[0] <= 'Z')) {
            std::vector<uint8_t> keys;
            const bool isRest = token == "r";
            if (token == "[") {
                // The search for ']' ends with this line's tokens, so a chord cannot run over to
                // the next line.
                while (index < tokens.size() && tokens[index] != "]") {
                    uint8_t key = 0;
                    if (!keyOf(line, tokens[index++], key)) {
                        return false;
                    }
                    // Compares keys and not spellings, so C#4 and Db4 count as the same note.
                    if (std::ranges::find(keys, key) != keys.end()) {
                        error_ = at(line) + "a chord holds " + keyName(key) + " twice";
                        return false;
                    }
                    keys.push_back(key);
                }
                if (index == tokens.size() || keys.empty()) {
                    // Emptiness is reported first, even if the ']' is missing as well.
                    error_ = at(line) + (keys.empty() ? "an empty chord" : "a chord with no ']'");
                    return false;
                }
                ++index;
                // Puts chords in one fixed order, so that [E4 C4] can be tied to [C4 E4].
                std::ranges::sort(keys);
                if (track->isDrum && keys.size() > 1) {
                    error_ = at(line) + "a drum plays one note at a time, not a chord";
                    return false;
                }
            } else if (!isRest) {
                uint8_t key = 0;
                if (!keyOf(line, token, key)) {
                    return false;
                }
                keys.push_back(key);
            }
            // Read after the closing bracket, so the duration holds for the whole chord.
            const std::optional<std::optional<uint32_t>> duration = explicitDuration();
            if (!duration) {
                return false;
            }
            if (!addEvent(line, *part, std::move(keys), isRest, *duration, part->velocity)) {
                return false;
            }
        } else if (token == "]") {
            error_ = at(line) + "a ']' with no '['";
            return false;
        } else {
            error_ = at(line) + "unknown token " + quoted(token);
            return false;
        }
    }
    return true;
}

// Checks the parts of the open section once no more lines can be added to them, and sets the
// section's length. Does nothing when no section is open.
bool ScoreParser::closeSection() {
    if (!openSection_) {
        return true;
    }
    Section& section = written_.sections[*openSection_];
    openSection_.reset();
    if (section.parts.empty()) {
        error_ = at(section.line) + "section " + quoted(section.name) + " has no parts";
        return false;
    }
    const Part* first = nullptr;
    for (const Part& part : section.parts) {
        const std::string trackName = quoted(written_.tracks[part.track].name);
        if (part.repeat) {
            error_ = at(part.repeat->line) + "this '|:' of track " + trackName + " has no ':|'";
            return false;
        }
        if (part.tiePending) {
            error_ = at(part.tieLine) + "the tie at the end of the part of track " + trackName + " leads nowhere";
            return false;
        }
        // The zero test is separate because 0 is also a multiple of the bar; it refuses a part
        // that sets values but plays and rests for no time.
        if (part.positionTicks % barTicks() != 0 || part.positionTicks == 0) {
            error_ = at(part.lastLine) + "the part of track " + trackName + " in section " + quoted(section.name) +
                     " lasts " + describeBars(part.positionTicks) + "; a part lasts a whole number of bars";
            return false;
        }
        if (first == nullptr) {
            first = &part;
            // The first part decides the section's length and the others must match it, so the
            // next section can start at one tick for all tracks.
            section.lengthTicks = part.positionTicks;
        } else if (part.positionTicks != first->positionTicks) {
            error_ = at(part.lastLine) + "the part of track " + trackName + " in section " + quoted(section.name) +
                     " lasts " + describeBars(part.positionTicks) + "; the part of track " +
                     quoted(written_.tracks[first->track].name) + " (line " + std::to_string(first->firstLine) + ") lasts " +
                     describeBars(first->positionTicks);
            return false;
        }
    }
    return true;
}

// Adds to the form, so several form lines play one after another and a section may be named
// repeatedly. Each section must already have been read.
bool ScoreParser::parseForm(size_t line, std::span<const std::string_view> words) {
    if (words.empty()) {
        error_ = at(line) + "a form line names the sections to play";
        return false;
    }
    for (const std::string_view word : words) {
        std::string_view name = word;
        int transpose = 0;
        if (const size_t open = word.find('('); open != std::string_view::npos) {
            const std::string_view amount = word.substr(open + 1);
            // The shortest amount is a sign, a digit and the bracket, hence 3 characters. For
            // "A(+12)" the amount is "+12)", and dropping its first and last characters leaves
            // "12".
            const std::optional<uint32_t> semitones =
                amount.size() >= 3 && amount.back() == ')' && (amount[0] == '+' || amount[0] == '-')
                    ? parseNumber(amount.substr(1, amount.size() - 2), kMaxMidiValue)
                    : std::nullopt;
            if (!semitones) {
                error_ = at(line) + quoted(word) + " is not NAME(+N) or NAME(-N)";
                return false;
            }
            // The sign is applied to an int because the parsed number is unsigned. Whether the
            // moved keys still fit is checked in flattenForm, where the notes are known.
            transpose = (amount[0] == '-' ? -1 : 1) * static_cast<int>(*semitones);
            name = word.substr(0, open);
        }
        const auto section = std::ranges::find(written_.sections, name, &Section::name);
        if (section == written_.sections.end()) {
            error_ = at(line) + "unknown section " + quoted(name);
            return false;
        }
        written_.form.push_back({static_cast<size_t>(section - written_.sections.begin()), transpose, line});
    }
    return true;
}

}  // namespace

// Uses a new parser for each call. The score is cleared first, and after a failure it holds
// whatever had been read by then.
bool parseScore(std::string_view source, Score& score, std::string& error) {
    return ScoreParser(score, error).parse(source);
}

}  // namespace build_tools
