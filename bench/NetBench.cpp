// Encoding and decoding cost of the racing network's messages, and the size of a pose snapshot.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/net/NetMessages.h"

namespace {

// Times the message codec purely in memory, on a hand-made car schema and made-up messages.
// Encoder and decoder are given the same schema, and the messages are built before the loops, so
// only the codec is measured. The snapshot benchmarks take one direction each for a varying number
// of cars; the last one sends a value change and a command through both directions.
engine::NetSchema CarSchema() {
    using engine::NetFieldKind;
    engine::NetSchema s;
    engine::NetFieldSpec input{NetFieldKind::Float, -1, 1, 0, {}};
    engine::NetFieldSpec gear{NetFieldKind::String, 0, 0, 4, {}};
    engine::NetFieldSpec rpm{NetFieldKind::Float, -20000, 20000, 0, {}};
    // The order of these fields is the order of the values in the State message below: two inputs,
    // the gear text, then the rpm.
    s.behaviours.push_back({"Mako_SyncData", 0, {input, input, gear, rpm}});
    s.commands.push_back({-1359161954, "CmdHorizontalValue", 0, 0, NetFieldKind::Float, 0});
    return s;
}

engine::netmsg::Snapshot Snapshot(int cars) {
    engine::netmsg::Snapshot snap{123456, {}};
    for (int i = 0; i < cars; ++i) {
        engine::NetPose p;
        p.position[0] = 300.f + 7.3f * i;
        p.position[1] = 0.4f;
        p.position[2] = -1250.f + 3.1f * i;
        // Sine and cosine of one angle, so the squares of these two parts add up to 1, as a unit
        // quaternion needs. Car 0 gets 0 and 1, which is no turn.
        p.rotation[1] = std::sin(0.2f * i);
        p.rotation[3] = std::cos(0.2f * i);
        p.velocity[0] = 31.5f;
        p.velocity[2] = -12.25f;
        snap.cars.push_back({static_cast<std::uint32_t>(100 + i), p});
    }
    return snap;
}

// One server tick for eight cars: the snapshot each client receives.
void BM_NetEncodePoseSnapshot(benchmark::State& state) {
    const auto schema = CarSchema();
    const auto snap = Snapshot(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto packet = engine::EncodeNetMessage(snap, schema);
        bytes = packet.size();
        benchmark::DoNotOptimize(packet.data());
    }
    // Whole packet size over the car count, so it includes a car's share of anything sent once per
    // packet; compare the runs for 1 and 8 cars.
    state.counters["bytes_per_car_tick"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NetEncodePoseSnapshot)->Arg(1)->Arg(8);

void BM_NetDecodePoseSnapshot(benchmark::State& state) {
    const auto schema = CarSchema();
    // Encoded once, outside the loop, so the timing holds decoding alone.
    const auto packet = engine::EncodeNetMessage(Snapshot(static_cast<int>(state.range(0))), schema);
    for (auto _ : state) {
        auto m = engine::DecodeNetMessage(packet.data(), packet.size(), schema);
        benchmark::DoNotOptimize(m);
    }
    state.counters["bytes_per_car_tick"] = static_cast<double>(packet.size()) / static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_NetDecodePoseSnapshot)->Arg(1)->Arg(8);

// A car's four values as one change, and a command, both ways.
void BM_NetValueChangeRoundTrip(benchmark::State& state) {
    const auto schema = CarSchema();
    const engine::netmsg::State change{7, 0, 15, {0.5f, -1.f, std::string("3"), 4200.f}};
    // The cast wraps the negative id to 2935805342, the same 32 bits as the command id in
    // CarSchema; the two have to stay equal.
    const engine::netmsg::Command command{static_cast<std::uint32_t>(-1359161954), 7, 0.25f};
    for (auto _ : state) {
        auto a = engine::EncodeNetMessage(change, schema);
        auto b = engine::EncodeNetMessage(command, schema);
        benchmark::DoNotOptimize(engine::DecodeNetMessage(a.data(), a.size(), schema));
        benchmark::DoNotOptimize(engine::DecodeNetMessage(b.data(), b.size(), schema));
    }
}
BENCHMARK(BM_NetValueChangeRoundTrip);

} // namespace
