// Real game processes side by side on loopback, driven by scripts: matches of two to nine players,
// players and hosts killed mid-match, the matchmaker as its own process.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/net/NetMatchmaker.h"
#include "tests/support/GameProcess.h"
#include "tests/support/GameProcesses.h"

using game_process::Running;

namespace {

// Runs of one test, held by pointer so that the reference Game returns stays valid while later
// games are added to `all`.
struct Processes {
    std::filesystem::path folder;
    std::vector<std::unique_ptr<Running>> all;

    explicit Processes(const std::string& name) : folder(game_process::ScratchFolder(name)) {}

    // A headless game at wall-clock pace in the test ground, with its own store, playing `script`.
    Running& Game(const std::string& script) {
        // The number is taken before the push, so p0.tfs and p0.sqlite3 belong to all[0], p1.tfs
        // to all[1] and so on. The tests start the host first and then find client i at all[i].
        const std::string n = std::to_string(all.size());
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely written before the process that reads it starts.
        std::ofstream(folder / ("p" + n + ".tfs")) << script;
        all.push_back(Running::Start({"--headless", "--realtime", "--scene", "Placeholder", "--prefs",
                                      (folder / ("p" + n + ".sqlite3")).string(), "--script",
                                      (folder / ("p" + n + ".tfs")).string()},
                                     folder.string()));
        EXPECT_TRUE(all.back());
        return *all.back();
    }
};

// The port a host script printed ("net host 127.0.0.1:PORT").
std::string PortOf(Running& host) {
    // Hosts are started on port 0, which lets the system pick a free port, so the number can only
    // be learned from the host's output.
    const std::string line = host.WaitFor("net host ", 20);
    EXPECT_FALSE(line.empty()) << host.Output();
    return line.substr(line.rfind(':') + 1);
}

// The join line brings its own newline, so `rest` starts with a fresh command.
std::string ClientScript(const std::string& port, int car, const std::string& rest) {
    return "net join 127.0.0.1:" + port + " car=" + std::to_string(car) + " name=Guest timeout=2000\n" + rest;
}

} // namespace

TEST(NetProcesses, EightPlayersPlayWithTheirOwnCarsAndANinthIsRefused) {
    Processes p("net_eight");
    // The closing "wait 120" keeps the host alive after its checks; the test ends it with a signal
    // long before that.
    Running& host = p.Game("net host 127.0.0.1:0 players=8 scene=Placeholder start=8 timeout=2000\n"
                           "net ready\nnet wait cars 8 60\nnet cars\nnet stats\nwait 120\n");
    const std::string port = PortOf(host);
    // Client i asks for car i and lands at all[i], which the loops below rely on. The clients can
    // only start now, as their scripts contain the host's port.
    for (int i = 1; i < 8; ++i)
        p.Game(ClientScript(port, i, "net ready\nnet wait cars 8 60\nnet cars\nnet wait closed 60\nnet stats\n"));
    // The added space lets "/car7 " match even as the last entry of the line, while "/car1 "
    // cannot match a longer number. It also turns an empty result into " ", which the next
    // assertion looks for.
    const std::string cars = host.WaitFor("net cars ", 60) + " ";
    ASSERT_NE(cars, " ") << host.Output();
    // Every player drives the car it chose (connection ids follow the order of arrival).
    EXPECT_NE(cars.find("/owner0/car0/local"), std::string::npos) << cars;
    for (int i = 1; i < 8; ++i) EXPECT_NE(cars.find("/car" + std::to_string(i) + " "), std::string::npos) << cars;
    // In each client's own list it is its own car that carries the "/local" mark, where the host's
    // list had it on car 0.
    for (int i = 1; i < 8; ++i) {
        const std::string own = p.all[i]->WaitFor("net cars ", 30);
        EXPECT_NE(own.find("/car" + std::to_string(i) + "/local"), std::string::npos) << p.all[i]->Output();
    }

    // The host is full with eight, so the script's wait for nine cars cannot come true; the
    // refusal has to end the process with status 2.
    Running& ninth = p.Game(ClientScript(port, 0, "net wait cars 9 10\n"));
    EXPECT_EQ(ninth.WaitExit(30), 2);
    EXPECT_NE(ninth.Output().find("refused: full"), std::string::npos) << ninth.Output();

    // A host that ends tells everyone why.
    host.Kill(SIGTERM);
    // SIGTERM interrupts the script's long wait and still counts as an orderly end, hence status
    // 0.
    EXPECT_EQ(host.WaitExit(20), 0) << host.Output();
    // The clients sit in "net wait closed" until the host goes. They then print their stats and
    // run out of script, which is why they also end with 0.
    for (int i = 1; i < 8; ++i) {
        EXPECT_FALSE(p.all[i]->WaitFor("net closed: the host left", 20).empty()) << p.all[i]->Output();
        EXPECT_EQ(p.all[i]->WaitExit(20), 0);
    }
}

TEST(NetProcesses, AKilledPlayerAndThenAKilledHostAreSeenByTheOthers) {
    Processes p("net_killed");
    // The script waits for three cars before it waits for two, so "net has 2 cars" can only follow
    // a full match. The short timeout matters here: a killed process says nothing, and silence is
    // all the others have to go by.
    Running& host = p.Game("net host 127.0.0.1:0 players=4 scene=\"Network Race\" start=3 timeout=1500\nnet loss 0.1 7\n"
                           "net ready\nnet wait cars 3 60\nnet wait cars 2 60\nnet cars\nwait 120\n");
    const std::string port = PortOf(host);
    Running& doomed = p.Game(ClientScript(port, 1, "net ready\nnet wait cars 3 60\nwait 120\n"));
    Running& survivor = p.Game(ClientScript(port, 2, "net loss 0.1 8\nnet ready\nnet wait cars 3 60\n"
                                                     "net wait cars 2 60\nnet wait closed 60\nnet stats\n"
                                                     "frames 3\nprint \"Garage Manager\"\n"));
    // Both clients must have seen the full match before one is killed. Killed earlier, it could
    // leave the others stuck in their wait for three cars.
    ASSERT_FALSE(doomed.WaitFor("net has 3 cars", 60).empty()) << doomed.Output();
    ASSERT_FALSE(survivor.WaitFor("net has 3 cars", 60).empty()) << survivor.Output();

    // SIGKILL cannot be handled, so the player gets no chance to announce that it leaves.
    doomed.Kill(SIGKILL);
    EXPECT_FALSE(host.WaitFor("net has 2 cars", 30).empty()) << host.Output();
    EXPECT_FALSE(survivor.WaitFor("net has 2 cars", 30).empty()) << survivor.Output();

    // The same for the host: the survivor must report "connection lost" here, not "the host left"
    // as after a SIGTERM.
    host.Kill(SIGKILL);
    EXPECT_FALSE(survivor.WaitFor("net closed: connection lost", 30).empty()) << survivor.Output();
    const std::string stats = survivor.WaitFor("net stats", 10);
    EXPECT_NE(stats.find("lost="), std::string::npos);
    // The space after the 0 keeps a longer value that merely begins with 0 from matching.
    EXPECT_EQ(stats.find("lost=0 "), std::string::npos) << stats; // the loss was injected
    // Its race is over: it is back in the garage.
    EXPECT_FALSE(survivor.WaitFor("Garage Manager active=1", 20).empty()) << survivor.Output();
    EXPECT_EQ(survivor.WaitExit(20), 0) << survivor.Output();
}

TEST(NetProcesses, TheMatchmakerRunsAsItsOwnProcess) {
    Processes p("net_matchmaker");
    // Started directly and not through Game, which would add the options of a headless game and a
    // script.
    p.all.push_back(Running::Start({"matchmaker", "--port", "0", "--address", "127.0.0.1"}, p.folder.string()));
    Running& mm = *p.all.back();
    const std::string line = mm.WaitFor("matchmaker listening on ", 20);
    // This has to stop the test on an empty line, since std::stoi below throws when it finds no
    // digits.
    ASSERT_FALSE(line.empty()) << mm.Output();
    const int port = std::stoi(line.substr(line.rfind(':') + 1));

    engine::NetMatchClient c;
    std::string err;
    ASSERT_TRUE(c.Connect("127.0.0.1", static_cast<std::uint16_t>(port), err)) << err;
    auto created = c.Request(engine::netmsg::CreateMatch{"Night race", 40500, 8});
    // The reply is tested before std::get opens it, and std::get throws if the message is of
    // another kind than the one expected.
    ASSERT_TRUE(created && std::get<engine::netmsg::MatchCreated>(*created).ok);
    auto list = c.Request(engine::netmsg::ListMatches{});
    ASSERT_TRUE(list);
    ASSERT_EQ(std::get<engine::netmsg::MatchList>(*list).matches.size(), 1u);
    EXPECT_EQ(std::get<engine::netmsg::MatchList>(*list).matches[0].description, "Night race");

    mm.Kill(SIGTERM);
    EXPECT_EQ(mm.WaitExit(10), 0);
    EXPECT_NE(mm.Output().find("matchmaker stopped"), std::string::npos);

    // 70000 does not fit a 16-bit port. It must be reported with status 2 instead of being cut
    // down to some other port.
    auto bad = game_process::Run("matchmaker --port 70000", p.folder);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--port wants 0 to 65535"), std::string::npos) << bad.err;
}

TEST(NetProcesses, NetScriptCommandsAreCheckedBeforeTheRunAndWaitsHaveDeadlines) {
    Processes p("net_script");
    // Each script line is paired with a part of the message it must cause. Port 0 is fine for a
    // host but not for a join, which needs a real port; "net stats" is well formed and fails only
    // because no session exists.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"net host localhost", "net host wants ADDRESS:PORT"},
        {"net join 127.0.0.1:0", "net join wants the host's port"},
        {"net host 127.0.0.1:0 players=40", "players wants 1 to 16"},
        {"net host 127.0.0.1:0 colour=red", "unknown option \"colour\""},
        {"net wait players x 3", "net wait players wants N SECONDS"},
        {"net loss 1.5 3", "net loss wants a share from 0 to 1 and a SEED"},
        {"net fly", "net wants online, offline, host, join"},
        {"net stats", "no network session"},
    };
    // One script file is overwritten for each case, so the runs must follow one another; `Run`
    // gives back the status and error text of the finished process.
    for (const auto& c : cases) {
        std::ofstream(p.folder / "bad.tfs") << c.line << "\n";
        auto r = game_process::Run("--headless --prefs " + (p.folder / "s.sqlite3").string() + " --script " +
                                       (p.folder / "bad.tfs").string(),
                                   p.folder);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.line << ": " << r.err;
    }
    // A wait that does not come true in time fails the run with what it saw; --realtime keeps the
    // headless frames at wall-clock pace, so the deadline is that of a player.
    std::ofstream(p.folder / "wait.tfs") << "net host 127.0.0.1:0\nnet wait players 3 0.5\n";
    // The measured time includes starting the process, so only a lower bound can be checked.
    const auto start = std::chrono::steady_clock::now();
    auto r = game_process::Run("--headless --realtime --prefs " + (p.folder / "s.sqlite3").string() + " --script " +
                                   (p.folder / "wait.tfs").string(),
                               p.folder);
    EXPECT_EQ(r.status, 2);
    // The wait is on the script's second line, hence "wait.tfs:2", and a host alone counts as one
    // player, hence "1 after 0.5 s".
    EXPECT_NE(r.err.find("wait.tfs:2: net wait players 3: 1 after 0.5 s"), std::string::npos) << r.err;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

namespace {

// "key=(a, b, c)" or "key=N" from a print line.
std::string Field(const std::string& line, const std::string& key) {
    // The space in front keeps a key from matching the tail of a longer one; a key at the very
    // start of the line is therefore not found.
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    // Skips the space, the key and the equals sign: in "x steer=45 gear" the match is at 1, so the
    // value starts at 1 + 5 + 2 = 8.
    const size_t from = at + key.size() + 2;
    // A bracketed value contains spaces and so runs to its closing bracket. Others end at the next
    // space, or at the end of the line if none follows.
    const size_t end = line[from] == '(' ? line.find(')', from) + 1 : line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

} // namespace

TEST(NetProcesses, TheClientsSteeringAndBrakingShowOnTheHostsCopyOfItsCar) {
    Processes p("net_race");
    // Both players came through the garage's multiplayer window, which sets the game mode.
    Running& host = p.Game("pref set \"Game Mode\" text MULTIPLAYER\n"
                           "net host 127.0.0.1:0 scene=\"Network Race\" start=2 timeout=3000\n"
                           "net ready\nnet wait cars 2 60\nnet cars\n"
                           "wait 2\nprint \"Player 1\"\nprint \"Player 2\"\n"
                           "wait 3.5\nprint \"Player 2\"\n"
                           "wait 4\nprint \"Player 2\"\nwait 60\n");
    const std::string port = PortOf(host);
    // Counted from the moment both cars are there, the client steers from 0.5 to 3.5 and brakes
    // from 3.5 to 7.5. The host prints at 2, 5.5 and 9.5: once while steering, once while braking,
    // once after the release. Changing a wait in one script means checking the other, as the
    // margins are only 1.5 to 2.
    Running& client = p.Game("pref set \"Game Mode\" text MULTIPLAYER\n" +
                             ClientScript(port, 1, "net ready\nnet wait cars 2 60\nnet cars\n"
                                                   "wait 0.5\naxis Horizontal 1\nwait 3\naxis Horizontal release\n"
                                                   "axis Vertical -0.3\nwait 4\naxis Vertical release\nwait 4.5\n"
                                                   "print \"Player 1\"\nnet stats\n"));
    const std::string cars = host.WaitFor("net cars ", 60);
    ASSERT_NE(cars.find("/owner1/car1"), std::string::npos) << host.Output() << client.Output();
    // The client's car is the one the host does not drive.
    const std::string guest = cars.find("1/owner0") != std::string::npos ? "Player 2" : "Player 1";
    const std::string own = guest == "Player 2" ? "Player 1" : "Player 2";

    const std::string hostsOwn = host.WaitFor(own + " active=1", 30);
    EXPECT_EQ(Field(hostsOwn, "steer"), "0") << hostsOwn; // the host's car is left to its own wheels
    // The same text is awaited three times, and the test counts on each call giving the next
    // print. These calls must stay in the order of the host's script.
    const std::string steering = host.WaitFor(guest + " active=1", 30);
    EXPECT_EQ(Field(steering, "input"), "(1, 0)") << steering;
    EXPECT_NEAR(std::stof(Field(steering, "steer") + "0"), 45, 1) << steering;
    EXPECT_EQ(Field(steering, "brake"), "(0, 0, 0)") << steering;

    // Second print, at 5.5: the steering axis has been released and the vertical axis is held at
    // -0.3.
    const std::string braking = host.WaitFor(guest + " active=1", 30);
    EXPECT_EQ(Field(braking, "gear"), "\"R\"") << braking;
    EXPECT_EQ(Field(braking, "brake"), "(0.949, 0.949, 0.949)") << braking;
    EXPECT_NEAR(std::stof(Field(braking, "steer") + "0"), 0, 1) << braking;

    const std::string released = host.WaitFor(guest + " active=1", 30);
    EXPECT_EQ(Field(released, "brake"), "(0, 0, 0)") << released;

    // The host's car as the client sees it, named the same on both sides.
    EXPECT_FALSE(client.WaitFor(own + " active=1", 30).empty()) << client.Output();
    EXPECT_NE(client.WaitFor("net stats", 10).find("violations=0"), std::string::npos);
    host.Kill(SIGTERM);
    EXPECT_EQ(host.WaitExit(20), 0);
}
