// Two game windows side by side under one virtual display, host and client of one network race:
// each one's screenshot shows the other's car on the track (build/network/host.png, client.png).
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

// A shell script runs both games, because the client's script can only be completed once the host
// is up. Each game has its own store, script and log in the run folder.
TEST(NetWindows, HostAndClientEachShowTheOthersCarOnTheTrack) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = window_run::RunFolder("net_windows");
    const fs::path pictures = fs::path(TF_BIN_DIR).parent_path() / "network";
    fs::create_directories(pictures);
    const fs::path hostShot = pictures / "host.png", clientShot = pictures / "client.png";
    // The pictures outlive the run folder, so old ones go first; otherwise a leftover could pass
    // for a fresh screenshot.
    fs::remove(hostShot);
    fs::remove(clientShot);

    // Port 0 lets the system pick a free port, which is known only from the host's output. After
    // its picture the host stays 4 seconds against the client's 1, so that its car is still there
    // for the client's picture.
    std::ofstream(dir / "host.tfs") << "pref set \"Game Mode\" text MULTIPLAYER\n"
                                       "net host 127.0.0.1:0 scene=\"Network Race\" start=2 timeout=5000\n"
                                       "net ready\nnet wait cars 2 60\nwait 3\n"
                                       "screenshot " << hostShot.string() << "\nwait 4\nquit\n";
    // PORT is a placeholder that sed replaces in run.sh, writing the result to client.tfs.
    std::ofstream(dir / "client.in") << "pref set \"Game Mode\" text MULTIPLAYER\n"
                                        "net join 127.0.0.1:PORT car=2 name=Guest timeout=5000\n"
                                        "net ready\nnet wait cars 2 60\nwait 3\n"
                                        "screenshot " << clientShot.string() << "\nwait 1\nquit\n";
    // Both windows on one display: the client starts once the host printed its port.
    const std::string bin = std::string(TF_BIN_DIR) + "/tractorfarm";
    // The host runs in the background while the loop looks for its port line up to 300 times, 0.1
    // seconds apart, so about 30 seconds plus the greps. The greedy sed pattern drops everything
    // through the last colon and keeps the number. The client's status is saved before wait
    // overwrites it, and the closing test succeeds only if both games exited with 0.
    std::ofstream(dir / "run.sh") << "cd " << dir.string() << "\n"
                                  << bin << " --prefs host.sqlite3 --scene Garage --script host.tfs > host.out 2>&1 &\n"
                                  << "HOST=$!\n"
                                     "for i in $(seq 300); do grep -q 'net host ' host.out && break; sleep 0.1; done\n"
                                     "PORT=$(grep -o 'net host 127.0.0.1:[0-9]*' host.out | sed 's/.*://')\n"
                                     "sed \"s/PORT/$PORT/\" client.in > client.tfs\n"
                                  << bin << " --prefs client.sqlite3 --scene Garage --script client.tfs > client.out 2>&1\n"
                                  << "CLIENT=$?\nwait $HOST\nHOSTRC=$?\n"
                                     "[ $CLIENT -eq 0 ] && [ $HOSTRC -eq 0 ]\n";
    // The lock makes runs that use the same file take turns. One xvfb-run wraps the whole script,
    // which puts both windows on the same display.
    const std::string cmd = "flock /tmp/tractorfarm-xvfb.lock xvfb-run -a -s '-screen 0 1280x720x24' sh " +
                            (dir / "run.sh").string() + " >" + (dir / "run.out").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    // Read before the status is checked, so that a failure can show both logs.
    const std::string hostOut = game_process::Slurp(dir / "host.out"), clientOut = game_process::Slurp(dir / "client.out");
    ASSERT_EQ(rc, 0) << hostOut << "\n---\n" << clientOut;
    // Each side must count two cars itself; one log alone would not show that the other side saw
    // its opponent.
    EXPECT_NE(hostOut.find("net has 2 cars"), std::string::npos) << hostOut;
    EXPECT_NE(clientOut.find("net has 2 cars"), std::string::npos) << clientOut;
    for (const fs::path& shot : {hostShot, clientShot}) {
        window_run::Shot s;
        ASSERT_TRUE(window_run::ReadShot(shot, s)) << shot << ": " << s.error;
        EXPECT_EQ(s.width, 1280);
        EXPECT_GT(s.Colours(), 40u) << shot; // a track, cars and the interface, not a flat frame
    }
}
