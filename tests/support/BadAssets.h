// The bad-asset table: every asset file missing or corrupted, with the lines its loader owes on
// standard output, shared by the in-process table and the real program's cases. A row is a file, a
// damage and its lines: a new kind of damage is one more AssetDamage.
#pragma once

#include "support/Sandbox.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What a row does to its file in the sandbox copy of assets/.
struct AssetDamage {
    std::string name;  // "missing", "corrupted", ...: the end of the case's name
    std::function<void(const std::filesystem::path& file)> apply;
};

// The file is not there.
AssetDamage removed();
// The file holds `content` instead.
AssetDamage overwritten(const std::string& name, const std::string& content);
// A folder stands in the file's place.
AssetDamage folder();
#ifdef __linux__
// A FIFO with no writer stands in the file's place: opening it to read would wait forever.
AssetDamage fifo();
#endif
// A Radiance picture of side x side pixels stands in the file's place, whatever the file is named.
AssetDamage radiancePicture(int side);
// Every image of the program, in the textures folder, at the most that its own cap lets it hold
// (the sky's faces sharing the sky's cap), so that each would load alone.
AssetDamage everyImageAtItsCap();

struct BadAsset {
    std::string file;  // below assets/
    AssetDamage damage;
    std::vector<std::string> messages;  // the message lines owed, in order

    void applyTo(const Sandbox& sandbox) const { damage.apply(sandbox.asset(file)); }
};

// Every row of the table.
std::vector<BadAsset> badAssetTable();
// The row for a file and a damage name; the test fails if there is none.
BadAsset badAssetRow(const std::string& file, const std::string& damage);
// A test name: the file and the damage, every other character an underscore.
std::string caseName(const BadAsset& row);
void PrintTo(const BadAsset& row, std::ostream* out);

// Standard output split into the program's message lines and whatever does not belong there.
struct ConsoleLines {
    std::vector<std::string> messages;  // in order
    std::vector<std::string> problems;  // empty when every other line is a GL log in its place
};

// A compile or link message is followed by the GL info log, which runs until the next message; any
// other line is a problem, and so is a compile or link message with no log line after it or output
// that does not end with a line end. CR LF line ends count as LF.
ConsoleLines readConsole(const std::string& output);
