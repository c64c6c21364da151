// The quib-trace and quib-soak tools, run as the programs they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// exitCode stays -1 when the shell did not exit normally.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file in binary. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a tool from the build with a time limit, capturing both streams.
ToolRun RunTool(const std::string& tool, const std::string& args, int seconds = 120)
{
    // The process id in the name keeps test processes that run in parallel from sharing capture
    // files.
    const std::string base = ::testing::TempDir() + "quib_tool_" + std::to_string(getpid());
    // The arguments go through the shell unquoted, so each space separates a word. timeout bounds
    // a tool that hangs.
    const std::string command = "timeout " + std::to_string(seconds) + " " + QUIB_BIN_DIR "/" + tool + " " + args +
                                " >" + base + ".out 2>" + base + ".err";
    ToolRun run;
    const int status = std::system(command.c_str());
    // When the limit is reached, timeout's own exit code (124) is what shows here.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(base + ".out");
    run.err = ReadFile(base + ".err");
    // The capture files are removed once read, so the next run starts without them.
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return run;
}

// Skips the first line as the header and splits each later line on commas. stod throws on a cell
// that is not a number, which fails the test. Empty text gives no rows.
std::vector<std::vector<double>> ParseFrames(const std::string& csv)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ','))
            row.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

// 24 columns. The tests read 2–4 as position, 5–7 as forward, 18 and 20 as eyeX and eyeZ, and 22
// as hue.
const char kHeader[] =
    "frame,simClock,posX,posY,posZ,fwdX,fwdY,fwdZ,upX,upY,upZ,bendAngle,strokeCommand,turnCommand,"
    "yawRate,followX,followY,followZ,eyeX,eyeY,eyeZ,frameFov,hue,saturation\n";

TEST(TraceTool, SameSeedGivesTheSameBytesAndTheCreatureSwims)
{
    const ToolRun first = RunTool("quib-trace", "--seed 1 --frames 3600");
    // The same flags in the other order must produce identical bytes.
    const ToolRun second = RunTool("quib-trace", "--frames 3600 --seed 1");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // sizeof kHeader - 1 leaves out the terminating NUL.
    EXPECT_EQ(first.out.compare(0, sizeof kHeader - 1, kHeader), 0);
    const std::string otherSeed = RunTool("quib-trace", "--seed 2 --frames 600").out;
    // Seed 2's output is compared with a prefix of seed 1's of the same length, so a length
    // difference alone cannot pass.
    EXPECT_NE(otherSeed, first.out.substr(0, otherSeed.size()));

    const auto rows = ParseFrames(first.out);
    ASSERT_EQ(rows.size(), 3600u);
    // Frame numbers start at 1.
    EXPECT_EQ(rows.front()[0], 1.0);
    EXPECT_EQ(rows.back()[0], 3600.0);
    double travelled = 0.0;
    int cuts = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<double>& r = rows[i];
        ASSERT_EQ(r.size(), 24u);
        for (double v : r)
            ASSERT_TRUE(std::isfinite(v)) << "frame " << r[0];
        // This keeps the farthest straight-line distance from the first frame's position, not the
        // path length.
        travelled = std::fmax(travelled, std::hypot(r[2] - rows[0][2], r[3] - rows[0][3], r[4] - rows[0][4]));
        // Counts each row whose eyeX or eyeZ differs from the row before.
        cuts += r[18] != rows[i - 1][18] || r[20] != rows[i - 1][20];
    }
    EXPECT_GT(travelled, 30.0);
    EXPECT_GE(cuts, 1);
    // The first coloured phase lasts 20 s; the hue has moved on by a minute.
    EXPECT_EQ(rows[0][22], rows[1100][22]);
    EXPECT_NE(rows[0][22], rows.back()[22]);
}

// Seed 1 as the simulation swims it: GCC at -O0 and -O2 and Clang at -O2 print
// the same digits, so the tolerances only leave room for rounding in another
// maths library. A change that moves every run alike fails here.
TEST(TraceTool, SeedOneSwimsWhereItAlwaysHas)
{
    struct Pinned {
        size_t frame;
        double position[3];
        double heading[3];
        double hue;
    };
    const Pinned pinned[] = {
        {60, {0.0509029888, 8.34074453e-05, 0.0313353054}, {-0.0351537615, 0.0100110108, 0.999331832}, 322.467272},
        {600, {-45.8310814, 13.2195244, -21.2638302}, {-0.500122011, 0.19274956, -0.844230771}, 322.467272},
        {1800, {-110.179588, 31.3238506, -68.9111252}, {-0.900143862, 0.2099922, -0.381633788}, 57.0365032},
        {3600, {-107.495064, -8.34609413, -14.1230125}, {0.73611629, -0.562346876, 0.37669459}, 202.626579},
    };
    const ToolRun run = RunTool("quib-trace", "--seed 1 --frames 3600");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = ParseFrames(run.out);
    ASSERT_EQ(rows.size(), 3600u);
    for (const Pinned& p : pinned) {
        SCOPED_TRACE(p.frame);
        // Frames are 1-based, so frame N is at row N - 1.
        const std::vector<double>& row = rows[p.frame - 1];
        for (int axis = 0; axis < 3; ++axis) {
            // Position gets 1e-3 and the unit heading 1e-4.
            EXPECT_NEAR(row[2 + axis], p.position[axis], 1e-3);
            EXPECT_NEAR(row[5 + axis], p.heading[axis], 1e-4);
        }
        EXPECT_NEAR(row[22], p.hue, 1e-3);
    }
}

TEST(TraceTool, VerticesFollowTheLastFrame)
{
    const ToolRun run = RunTool("quib-trace", "--seed 3 --frames 2 --vertices");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The vertex block begins at its own header line, after the frame rows.
    const size_t block = run.out.find("half,index,x,y,z,nx,ny,nz\n");
    ASSERT_NE(block, std::string::npos);
    std::istringstream lines(run.out.substr(block));
    std::string line, last;
    // Starting at -1 makes the header line count 0, so count equals the vertex's line number.
    // Right-half rows 0–1044 come first, and the left half starts at 1045.
    int count = -1;
    while (std::getline(lines, line)) {
        if (count == 0) {
            EXPECT_EQ(line.rfind("R,0,", 0), 0u);
        }
        if (count == 1045) {
            EXPECT_EQ(line.rfind("L,0,", 0), 0u);
        }
        last = line;
        ++count;
    }
    // 2090 lines after the header is two halves of 1045 vertices.
    EXPECT_EQ(count, 2090);
    EXPECT_EQ(last.rfind("L,1044,", 0), 0u);
}

TEST(TraceTool, BadArgumentsGiveUsageAndExitCodeTwo)
{
    // Among these: a missing flag, non-numeric or negative values, an unknown flag, repeated
    // flags, a seed one past the 32-bit range, trailing characters and a flag with no value.
    for (const char* args :
         {"", "--seed 1", "--frames 10", "--seed x --frames 10", "--seed 1 --frames -3", "--seed 1 --frames 10 --fast",
          "--seed 1 --seed 2 --frames 10", "--seed 4294967296 --frames 1", "--seed 1 --frames 10x", "--seed",
          "--vertices --vertices --seed 1 --frames 1"}) {
        SCOPED_TRACE(args);
        const ToolRun run = RunTool("quib-trace", args);
        EXPECT_EQ(run.exitCode, 2);
        // Usage errors must leave stdout empty.
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("usage: quib-trace"), std::string::npos);
    }
    // The largest 32-bit seed with zero frames is accepted.
    EXPECT_EQ(RunTool("quib-trace", "--seed 4294967295 --frames 0").exitCode, 0);
}

// A short soak: the checks of the seven-day run over four simulated minutes.
TEST(SoakTool, FourMinutesOfFramesKeepSwimming)
{
    // Given 400 s rather than the default 120.
    const ToolRun run = RunTool("quib-soak", "--seed 4 --frames 14400 --window 14400", 400);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("PASS"), std::string::npos) << run.out;
    // --seed without --frames is a usage error.
    EXPECT_EQ(RunTool("quib-soak", "--seed 4").exitCode, 2);
}

}  // namespace
