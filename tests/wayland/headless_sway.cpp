/*
 * Runs a private headless sway for the tests and reaches it through swaymsg and grim. The
 * constructor makes a temporary folder whose run subfolder belongs to nobody, writes a config and
 * forks sway as nobody with a cleared environment. It then polls until the Wayland socket, the IPC
 * socket and the display file from the config's exec line appear; an empty socket name marks
 * failure. Environment, Message, Outputs and TakeScreenshot build on the names found there. The
 * destructor stops the child and deletes the folder, and screenshots are compared on a grid of
 * sample points.
 */
#include "headless_sway.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The background is what the tests tell from the saver's picture. Xwayland,
// started as nobody, lets the test's own user in before it says its display.
std::string Config(const std::string& testUser)
{
    // The exec line grants the test's user access to the X display and writes $DISPLAY into the
    // runtime folder, where the constructor reads it.
    return "output * resolution 640x480\n"
           "output * bg #336699 solid_color\n"
           "xwayland enable\n"
           "exec sh -c 'xhost +si:localuser:" +
           testUser + " >/dev/null && echo $DISPLAY > \"$XDG_RUNTIME_DIR/display\"'\n";
}

std::string Run(const std::string& command)
{
    // Collects the command's whole stdout and ignores its exit status. The result is empty if
    // popen fails.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string FirstEntry(const std::string& folder, const std::string& prefix, const std::string& notSuffix)
{
    // Skips names ending in notSuffix, such as the .lock files beside the sockets. If several
    // names match, the one readdir lists last wins. The result is empty when nothing matches or
    // the folder cannot be opened.
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // A name shorter than the suffix cannot end with it.
            if (name.rfind(prefix, 0) == 0 &&
                (name.size() < notSuffix.size() || name.substr(name.size() - notSuffix.size()) != notSuffix))
                found = name;
        }
        closedir(dir);
    }
    return found;
}

}  // namespace

HeadlessSway::HeadlessSway()
{
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the folder's path.
    char pattern[] = "/tmp/quib-sway-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    folder = pattern;
    runtime = folder + "/run";
    const passwd* nobody = getpwnam("nobody");
    mkdir(runtime.c_str(), 0700);
    // Returning here leaves socket empty, so Started() is false. pid stays -1, so the destructor
    // only removes the folder.
    if (nobody == nullptr || chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        return;
    // 0755 lets nobody enter the folder and read the config.
    chmod(folder.c_str(), 0755);
    const passwd* testUser = getpwuid(getuid());
    // Falls back to "root" when the user id has no passwd entry.
    std::ofstream(folder + "/config") << Config(testUser != nullptr ? testUser->pw_name : "root");
    pid = fork();
    if (pid == 0) {
        // The child sends stderr to sway.log before exec, so sway's log lands there for the
        // failure report below.
        freopen((folder + "/sway.log").c_str(), "w", stderr);
        const std::string runtimeVariable = "XDG_RUNTIME_DIR=" + runtime;
        const std::string home = "HOME=" + folder;
        const std::string configPath = folder + "/config";
        // env -i passes only the listed variables. setpriv switches to nobody and nogroup and
        // drops supplementary groups before sway starts.
        execlp("env", "env", "-i", "PATH=/usr/bin:/bin", home.c_str(), runtimeVariable.c_str(), "WLR_BACKENDS=headless",
               "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "setpriv", "--reuid=nobody", "--regid=nogroup",
               "--clear-groups", "sway", "-c", configPath.c_str(), static_cast<char*>(nullptr));
        // _exit avoids running the parent's exit handlers in the child if exec fails.
        _exit(127);
    }
    auto ready = [&] {
        socket = FirstEntry(runtime, "wayland-", ".lock");
        swaySocket = FirstEntry(runtime, "sway-ipc.", ".lock");
        std::ifstream display(runtime + "/display");
        std::getline(display, xDisplay);
        // All three names must be present. The display file alone can lag behind the sockets.
        return !socket.empty() && !swaySocket.empty() && !xDisplay.empty();
    };
    // On timeout the log is printed and socket cleared, so Started() reports failure.
    if (!Eventually(ready, std::chrono::seconds(30))) {
        std::ifstream log(folder + "/sway.log");
        std::stringstream text;
        text << log.rdbuf();
        std::fprintf(stderr, "headless sway did not start:\n%s\n", text.str().c_str());
        socket.clear();
    }
}

HeadlessSway::~HeadlessSway()
{
    // pid is -1 when no child was forked.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (!folder.empty())
        std::system(("rm -rf '" + folder + "'").c_str());
}

std::vector<std::string> HeadlessSway::Environment() const
{
    // SWAYSOCK needs the full path, not just the name found in the folder.
    return {"WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime, "SWAYSOCK=" + runtime + "/" + swaySocket};
}

bool HeadlessSway::Message(const std::string& arguments) const
{
    // True only when swaymsg exits with 0.
    return std::system(("swaymsg -s '" + runtime + "/" + swaySocket + "' " + arguments + " >/dev/null").c_str()) == 0;
}

std::vector<std::string> HeadlessSway::Outputs() const
{
    // Keeps every line of the form "name": "...", one output per line.
    std::istringstream names(Run("swaymsg -s '" + runtime + "/" + swaySocket +
                                 "' -t get_outputs | sed -n 's/^ *\"name\": \"\\(.*\\)\",$/\\1/p'"));
    std::vector<std::string> outputs;
    for (std::string name; std::getline(names, name);)
        outputs.push_back(name);
    return outputs;
}

Screenshot TakeScreenshot(const HeadlessSway& sway, const std::string& output)
{
    std::string command = "env";
    for (const std::string& entry : sway.Environment())
        command += " '" + entry + "'";
    // grim runs with this sway's environment and writes a PPM image to stdout.
    std::string ppm = Run(command + " grim -t ppm -o '" + output + "' - 2>/dev/null");
    Screenshot shot;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> shot.width >> shot.height >> maximum;
    // Consumes the single whitespace byte between the header's maximum value and the pixel bytes.
    in.get();
    // Anything but a P6 header with maximum 255 returns width 0, the failure mark.
    if (magic != "P6" || shot.width <= 0 || shot.height <= 0 || maximum != 255) {
        shot.width = 0;
        return shot;
    }
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
    // If the read falls short, the rest of the buffer stays zero from resize.
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    return shot;
}

namespace {

template <typename Test>
double ShareOfGrid(const Screenshot& shot, Test test)
{
    int hits = 0;
    int total = 0;
    // Samples start half a step in and step by a tenth. For 640x480 that is x = 32, 96 … 608 and y
    // = 24, 72 … 456: 100 points.
    for (int y = shot.height / 20; y < shot.height; y += shot.height / 10) {
        for (int x = shot.width / 20; x < shot.width; x += shot.width / 10) {
            ++total;
            hits += test(static_cast<size_t>(y * shot.width + x) * 3) ? 1 : 0;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

}  // namespace

double Screenshot::ShareDifferentFrom(const Screenshot& other) const
{
    // Pictures of different sizes count as entirely different.
    if (other.width != width || other.height != height)
        return 1.0;
    return ShareOfGrid(*this, [&](size_t i) {
        // A point differs when its three channel differences sum to more than 12.
        return std::abs(rgb[i] - other.rgb[i]) + std::abs(rgb[i + 1] - other.rgb[i + 1]) +
                   std::abs(rgb[i + 2] - other.rgb[i + 2]) >
               12;
    });
}

double Screenshot::ShareOfColour(unsigned red, unsigned green, unsigned blue) const
{
    return ShareOfGrid(*this, [&](size_t i) {
        // Each channel must be within 7 of the wanted value.
        return std::abs(static_cast<int>(rgb[i]) - static_cast<int>(red)) < 8 &&
               std::abs(static_cast<int>(rgb[i + 1]) - static_cast<int>(green)) < 8 &&
               std::abs(static_cast<int>(rgb[i + 2]) - static_cast<int>(blue)) < 8;
    });
}
