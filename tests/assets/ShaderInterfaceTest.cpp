// The stage interfaces of the four programs, read from the GLSL sources: every input of a fragment
// stage is an output of its vertex stage with the same name, type and qualifiers, and every vertex
// attribute has a location of its own that the program's buffers feed. Mesa links programs that
// break these rules and other drivers refuse them, so no picture drawn here can show the fault.
//
// The reader knows the GLSL that our seven files use: comments, #version (no other preprocessor
// line is read: macros are not expanded and #if is not followed), struct and function bodies
// (skipped), and global declarations of the form `[layout(location = N)] [qualifiers] type name[N],
// ...;`. Interface blocks, initialisers, `attribute` and `varying`, and types whose size in
// locations it does not know are reported as faults rather than guessed at.
#include "support/TestPaths.h"
#include "support/WholeFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Token {
    std::string text;
    int line;
};

// An input or output of a stage.
struct Variable {
    std::string name;
    std::string type;        // with its array size, if any: "vec2[3]"
    std::string qualifiers;  // interpolation (smooth when none is written), then centroid, sample, invariant
    int location = -1;       // -1: none written
    int locations = 1;       // how many attribute locations it takes
    int line = 0;
};

struct StageInterface {
    std::string version;  // what follows #version
    std::vector<Variable> inputs;
    std::vector<Variable> outputs;
    std::vector<std::string> notUnderstood;
};

// Splits the source into identifiers, numbers and single punctuation characters, without comments;
// takes #version and drops every other preprocessor line.
std::vector<Token> tokenize(const std::string& source, std::string& version)
{
    std::vector<Token> tokens;
    int line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            i = i == std::string::npos ? source.size() : i;
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? source.size() : end + 2;
            for (; i < stop; ++i)
                line += source[i] == '\n' ? 1 : 0;
        } else if (c == '#' && lineStart) {
            size_t end = source.find('\n', i);
            end = end == std::string::npos ? source.size() : end;
            std::istringstream directive(source.substr(i + 1, end - i - 1));
            std::string word;
            directive >> word;
            if (word == "version") {
                std::string part;
                while (directive >> part)
                    version += (version.empty() ? "" : " ") + part;
            }
            i = end;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t end = i;
            while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_'))
                ++end;
            tokens.push_back({source.substr(i, end - i), line});
            lineStart = false;
            i = end;
        } else {
            tokens.push_back({std::string(1, c), line});
            lineStart = false;
            ++i;
        }
    }
    return tokens;
}

// Attribute locations that one element of the type takes; 0 for a type the reader does not know.
int locationsOf(const std::string& type)
{
    static const std::set<std::string> single = {
        "float", "int",   "uint",  "bool",  "double", "vec2",  "vec3",  "vec4",  "ivec2", "ivec3",
        "ivec4", "uvec2", "uvec3", "uvec4", "bvec2",  "bvec3", "bvec4", "dvec2"};
    if (single.count(type) != 0)
        return 1;
    if (type == "dvec3" || type == "dvec4")
        return 2;
    // matC and matCxR take a location per column; dmat columns of three or four take two each.
    for (const std::string prefix : {"mat", "dmat"}) {
        if (type.compare(0, prefix.size(), prefix) != 0 || type.size() < prefix.size() + 1)
            continue;
        const std::string shape = type.substr(prefix.size());
        const int columns = shape[0] - '0';
        const int rows = shape.size() == 3 && shape[1] == 'x' ? shape[2] - '0' : shape.size() == 1 ? columns : 0;
        if (columns < 2 || columns > 4 || rows < 2 || rows > 4)
            return 0;
        return prefix == "dmat" && rows > 2 ? 2 * columns : columns;
    }
    return 0;
}

bool isNumber(const std::string& text) { return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])); }

// One global declaration (its tokens without the closing semicolon): its inputs or outputs, if any.
void readDeclaration(const std::vector<Token>& tokens, StageInterface& stage)
{
    if (tokens.empty())
        return;
    const int line = tokens.front().line;
    auto notUnderstood = [&](const std::string& what) {
        stage.notUnderstood.push_back("line " + std::to_string(line) + ": " + what);
    };
    int location = -1;
    std::string storage;  // in or out
    std::string interpolation = "smooth";
    std::string auxiliary;
    bool invariant = false;
    size_t i = 0;
    for (; i < tokens.size(); ++i) {
        const std::string& word = tokens[i].text;
        if (word == "layout" && i + 1 < tokens.size() && tokens[i + 1].text == "(") {
            size_t close = i + 2;
            for (; close < tokens.size() && tokens[close].text != ")"; ++close) {
                if (tokens[close].text == "location" && close + 2 < tokens.size() && tokens[close + 1].text == "=" &&
                    isNumber(tokens[close + 2].text))
                    location = std::stoi(tokens[close + 2].text);
            }
            i = close;
        } else if (word == "in" || word == "out") {
            storage = word;
        } else if (word == "flat" || word == "smooth" || word == "noperspective") {
            interpolation = word;
        } else if (word == "centroid" || word == "sample") {
            auxiliary = word;
        } else if (word == "invariant") {
            invariant = true;
        } else if (word == "attribute" || word == "varying") {
            notUnderstood("'" + word + "' (not in 4.10 core)");
            return;
        } else if (word == "precise" || word == "highp" || word == "mediump" || word == "lowp") {
            // no part of the interface between stages
        } else {
            break;
        }
    }
    // Uniforms, constants, precision statements, function prototypes, `layout(...) in;`.
    if (storage.empty() || i == tokens.size())
        return;

    std::string type = tokens[i++].text;
    std::string typeArray;
    if (i + 2 < tokens.size() && tokens[i].text == "[" && isNumber(tokens[i + 1].text) && tokens[i + 2].text == "]") {
        typeArray = "[" + tokens[i + 1].text + "]";
        i += 3;
    }
    const int perElement = locationsOf(type);
    if (perElement == 0) {
        notUnderstood("type '" + type + "'");
        return;
    }
    const std::string qualifiers =
        interpolation + (auxiliary.empty() ? "" : " " + auxiliary) + (invariant ? " invariant" : "");

    // Declarators: name [N], separated by commas.
    while (i < tokens.size()) {
        const std::string& name = tokens[i].text;
        if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
            notUnderstood("'" + name + "' after the type (an interface block or an initialiser?)");
            return;
        }
        Variable variable{name, type + typeArray, qualifiers, location, perElement, tokens[i].line};
        ++i;
        std::string array = typeArray;
        if (i < tokens.size() && tokens[i].text == "[") {
            if (!(i + 2 < tokens.size() && isNumber(tokens[i + 1].text) && tokens[i + 2].text == "]")) {
                notUnderstood("an array of unwritten size");
                return;
            }
            array = "[" + tokens[i + 1].text + "]";
            variable.type = type + array;
            i += 3;
        }
        if (!array.empty())
            variable.locations = perElement * std::stoi(array.substr(1));
        (storage == "in" ? stage.inputs : stage.outputs).push_back(variable);
        if (i < tokens.size() && tokens[i].text != ",") {
            notUnderstood("'" + tokens[i].text + "' after '" + name + "'");
            return;
        }
        ++i;
        if (location >= 0 && i < tokens.size()) {
            notUnderstood("several names under one location");
            return;
        }
    }
}

StageInterface readInterface(const std::string& source)
{
    StageInterface stage;
    const std::vector<Token> tokens = tokenize(source, stage.version);
    std::vector<Token> declaration;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& text = tokens[i].text;
        if (text == "{") {
            // A function body, a struct's members or an interface block: skipped whole.
            const bool function = !declaration.empty() && declaration.back().text == ")";
            for (const Token& token : declaration) {
                if (!function && (token.text == "in" || token.text == "out")) {
                    stage.notUnderstood.push_back("line " + std::to_string(token.line) + ": an interface block");
                    break;
                }
            }
            for (int depth = 0; i < tokens.size(); ++i) {
                depth += tokens[i].text == "{" ? 1 : tokens[i].text == "}" ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (function)
                declaration.clear();  // no semicolon follows
            else
                declaration.push_back({"{...}", tokens[i].line});
        } else if (text == ";") {
            bool isStruct = !declaration.empty() && declaration.front().text == "struct";
            bool hasBody = false;
            for (const Token& token : declaration)
                hasBody = hasBody || token.text == "{...}";
            if (!isStruct && !hasBody)
                readDeclaration(declaration, stage);
            declaration.clear();
        } else {
            declaration.push_back(tokens[i]);
        }
    }
    return stage;
}

struct NamedStage {
    std::string file;
    StageInterface interface;
};

// What makes the pair fail to link, or its vertex stage read what the buffers do not feed.
std::vector<std::string> interfaceFaults(const NamedStage& vertex, const NamedStage& fragment,
                                         const std::set<int>& fedLocations)
{
    std::vector<std::string> faults;
    for (const NamedStage* stage : {&vertex, &fragment}) {
        for (const std::string& what : stage->interface.notUnderstood)
            faults.push_back(stage->file + ", " + what + ": not understood by this check");
    }
    for (const Variable& input : fragment.interface.inputs) {
        const std::string where = fragment.file + ":" + std::to_string(input.line) + ": in " + input.type + " " +
                                  input.name + " (" + input.qualifiers + ")";
        const Variable* output = nullptr;
        for (const Variable& candidate : vertex.interface.outputs)
            output = candidate.name == input.name ? &candidate : output;
        if (output == nullptr)
            faults.push_back(where + ": " + vertex.file + " has no output of that name");
        else if (output->type != input.type || output->qualifiers != input.qualifiers)
            faults.push_back(where + ": " + vertex.file + ":" + std::to_string(output->line) + " writes out " +
                             output->type + " " + output->name + " (" + output->qualifiers + ")");
    }
    std::map<int, std::string> taken;  // attribute location -> the attribute that takes it
    for (const Variable& attribute : vertex.interface.inputs) {
        const std::string where = vertex.file + ":" + std::to_string(attribute.line) + ": attribute " + attribute.name;
        if (attribute.location < 0) {
            faults.push_back(where + " has no location: the buffers feed fixed locations");
            continue;
        }
        for (int location = attribute.location; location < attribute.location + attribute.locations; ++location) {
            if (taken.count(location) != 0)
                faults.push_back(where + " takes location " + std::to_string(location) + ", as " + taken[location] +
                                 " does");
            else if (fedLocations.count(location) == 0)
                faults.push_back(where + " reads location " + std::to_string(location) +
                                 ", which the program's buffers do not feed");
            taken[location] = attribute.name;
        }
    }
    return faults;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The mesh buffers feed locations 0 to 4 (position, normal, texture coordinates, tangent,
// bitangent); the particle buffers 0 to 3 (quad corner, flake position, colour, size).
const std::set<int> kMeshAttributes = {0, 1, 2, 3, 4};
const std::set<int> kParticleAttributes = {0, 1, 2, 3};

struct ReaderCase {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* fault;  // a part of the one expected fault; empty when the pair is sound
};

} // namespace

// The check itself, on small pairs: what links, and each kind of fault it must see.
TEST(ShaderInterfaceCheck, FindsEveryKindOfFaultAndNothingElse)
{
    const char* soundVertex = R"(#version 410 core
        layout(location = 0) in vec3 aPosition;
        layout(location = 1) in vec3 aNormal;
        struct Material { vec3 color; };
        uniform Material material;
        out vec3 vWorldPos, vNormal;
        flat out int vKind;
        float lift(in float h, out float g) { g = h; return h; }
        void main() { vWorldPos = aPosition; vNormal = aNormal; vKind = 1; gl_Position = vec4(aPosition, 1.0); }
    )";
    const ReaderCase cases[] = {
        {"sound: inputs a subset of the outputs, smooth written or not, no word in comments or parameters",
         soundVertex,
         R"(#version 410 core
            // in vec2 vGhost;
            /* in vec4 vOtherGhost; */
            smooth in vec3 vNormal;
            flat in int vKind;
            out vec4 FragColor;
            vec3 shade(in vec3 n);
            void main() { FragColor = vec4(shade(vNormal), float(vKind)); }
         )",
         ""},
        {"an input that the vertex stage does not declare", soundVertex,
         "#version 410 core\nin vec3 vNormal;\nin mat3 vTBN;\nout vec4 c;\nvoid main() { c = vec4(vTBN[0], 1.0); }",
         "in mat3 vTBN (smooth): v.vert has no output of that name"},
        {"another type", soundVertex, "#version 410 core\nin vec4 vNormal;", "writes out vec3 vNormal"},
        {"another interpolation", soundVertex, "#version 410 core\nin int vKind;", "flat"},
        {"another array size", "#version 410 core\nout vec2 vUv[2];", "#version 410 core\nin vec2 vUv[3];",
         "writes out vec2[2] vUv"},
        {"overlapping attributes",
         "#version 410 core\nlayout(location = 2) in mat3 a;\nlayout(location = 4) in vec3 b;",
         "#version 410 core\n", "attribute b takes location 4, as a does"},
        {"an attribute without a location", "#version 410 core\nin vec3 aPosition;", "#version 410 core\n",
         "has no location"},
        {"an attribute that no buffer feeds", "#version 410 core\nlayout(location = 5) in vec3 aExtra;",
         "#version 410 core\n", "reads location 5"},
        {"an interface block", "#version 410 core\nout Block { vec3 p; } block;", "#version 410 core\n",
         "an interface block"},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NamedStage vertex{"v.vert", readInterface(c.vertex)};
        const std::vector<std::string> faults =
            interfaceFaults(vertex, {"f.frag", readInterface(c.fragment)}, kMeshAttributes);
        if (*c.fault == '\0') {
            EXPECT_EQ(joined(faults), "");
        } else {
            ASSERT_EQ(faults.size(), 1u) << joined(faults);
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
        }
    }
}

namespace {

struct ProgramFiles {
    const char* name;
    const char* vertex;
    const char* fragment;
    const std::set<int>* fedLocations;
};
void PrintTo(const ProgramFiles& program, std::ostream* out) { *out << program.vertex << " + " << program.fragment; }

} // namespace

class ShaderInterfaceTest : public ::testing::TestWithParam<ProgramFiles> {};

// Each program as the scene builds it, from the project's own files.
TEST_P(ShaderInterfaceTest, FragmentInputsMatchVertexOutputsAndAttributesAreFed)
{
    auto read = [](const char* file) {
        const std::filesystem::path path = testAssetsDir() / "shaders" / file;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << file << " cannot be read";
        return NamedStage{file, readInterface(readWholeFile(path))};
    };
    const NamedStage vertex = read(GetParam().vertex);
    const NamedStage fragment = read(GetParam().fragment);
    EXPECT_EQ(vertex.interface.version, "410 core") << vertex.file;
    EXPECT_EQ(fragment.interface.version, "410 core") << fragment.file;
    EXPECT_FALSE(vertex.interface.inputs.empty()) << vertex.file << ": no attribute found";
    EXPECT_FALSE(fragment.interface.inputs.empty()) << fragment.file << ": no input found";
    EXPECT_EQ(joined(interfaceFaults(vertex, fragment, *GetParam().fedLocations)), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ShaderInterfaceTest,
                         ::testing::Values(ProgramFiles{"basic", "basic.vert", "basic.frag", &kMeshAttributes},
                                           ProgramFiles{"plane", "plane.vert", "basic.frag", &kMeshAttributes},
                                           ProgramFiles{"particle", "particle.vert", "particle.frag", &kParticleAttributes},
                                           ProgramFiles{"skybox", "skybox.vert", "skybox.frag", &kMeshAttributes}),
                         [](const ::testing::TestParamInfo<ProgramFiles>& info) { return info.param.name; });
