// A fake keeper for the link backend's tests: its end of a real socket pair,
// a real screen image and desktop snapshot in shared memory, and what the
// program sent it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/backend/link/link.h"
#include "platform/core/colors.h"
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

namespace link_test {

using namespace pelorin;
using namespace pelorin::backend;

inline uint32_t word(Rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
        keeper_ = sv[0];
        program_ = sv[1];
    }
    void TearDown() override {
        windows_.clear();
        backend_.reset();
        if (program_ >= 0) close(program_);
        if (keeper_ >= 0) close(keeper_);
        program_ = keeper_ = -1;
        image_.detach();
        snapshot_.detach();
    }
    // A fresh keeper and program, for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }

    // A screen image of the size, black, and a snapshot whose pixel (x, y)
    // is desktop(x, y); both marked for removal at once, as the keeper does.
    void make_images(Size screen, Size snapshot) {
        ASSERT_TRUE(image_.create(screen.width, screen.height, memory_));
        image_.mark_removed();
        if (snapshot.width <= 0) return;
        ASSERT_TRUE(snapshot_.create(snapshot.width, snapshot.height, memory_));
        snapshot_.mark_removed();
        for (int y = 0; y < snapshot.height; ++y)
            for (int x = 0; x < snapshot.width; ++x) snapshot_.row(y)[x] = desktop(x, y);
    }
    static uint32_t desktop(int x, int y) { return 0x00102030u + static_cast<uint32_t>(x * 256 + y); }

    link::ScreenMessage screen_message(Point pointer = {}, uint32_t dpi_milli = 0) {
        link::ScreenMessage m;
        m.serial = ++serial_;
        m.image = image_.layout();
        m.snapshot = snapshot_.valid() ? snapshot_.layout() : link::ImageLayout{};
        m.pointer_x = pointer.x;
        m.pointer_y = pointer.y;
        m.dpi_milli = dpi_milli;
        m.shows_snapshot = shows_snapshot_;
        return m;
    }

    // Sends m with the memory files that it names, as the keeper does.
    bool send_screen(const link::ScreenMessage& m) {
        std::vector<int> files;
        if (m.image.id == link::kPassedFd) files.push_back(image_.fd());
        if (m.snapshot.id == link::kPassedFd) files.push_back(snapshot_.fd());
        return link::send_screen(keeper_, m, files);
    }

    // The backend made after the keeper sent its screen.
    Backend& make(Format format, Size screen = {64, 48}, Size snapshot = {64, 48}) {
        make_images(screen, snapshot);
        EXPECT_TRUE(send_screen(screen_message(first_pointer_, first_dpi_milli_)));
        colors_.configure(format);
        std::string error;
        backend_ = make_link_backend(program_, options_, colors_, error);
        program_ = -1; // the backend owns it now
        EXPECT_TRUE(backend_) << error;
        return *backend_;
    }

    // A shown top-level window, restacked on top of the others.
    TopLevel& show(Rect rect, Role role = Role::OverSaver) {
        TopLevelAttributes attributes;
        attributes.role = role;
        attributes.rect = rect;
        windows_.push_back(backend_->create_toplevel(attributes));
        TopLevel& w = *windows_.back();
        w.set_visible(true);
        restack();
        return w;
    }
    void restack() {
        std::vector<TopLevel*> order;
        for (auto& w : windows_)
            if (w) order.push_back(w.get());
        backend_->restack(order);
    }

    // Everything the program sent since the last call, but for its word
    // that it took a screen, whose serials go to taken_.
    std::vector<link::Message> sent() {
        std::vector<link::Message> out;
        link::Message m;
        while (link::receive_from_program(keeper_, m) == link::Received::Message) {
            if (m.kind == link::Kind::ScreenTaken)
                taken_.push_back(m.small.value);
            else
                out.push_back(std::move(m));
        }
        return out;
    }
    // The rectangles of the Presents among them.
    std::vector<Rect> presented() {
        std::vector<Rect> rects;
        for (const link::Message& m : sent()) {
            EXPECT_EQ(m.kind, link::Kind::Present);
            if (m.kind != link::Kind::Present) continue;
            for (uint32_t i = 0; i < m.present.count; ++i) {
                const int32_t* r = m.present.rects[i];
                rects.push_back({r[0], r[1], r[2], r[3]});
            }
        }
        return rects;
    }

    uint32_t pixel(int x, int y) const { return image_.row(y)[x]; }
    struct Probe {
        Point at;
        uint32_t expected;
    };
    void expect(std::initializer_list<Probe> probes) const {
        for (const Probe& p : probes)
            EXPECT_EQ(pixel(p.at.x, p.at.y), p.expected) << "at " << p.at.x << "," << p.at.y;
    }
    void paint_image(uint32_t v) {
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x) image_.row(y)[x] = v;
    }

    int keeper_ = -1, program_ = -1;
    uint32_t serial_ = 0;
    Point first_pointer_;
    uint32_t first_dpi_milli_ = 0;
    uint32_t shows_snapshot_ = 0; // the keeper's cover shows the snapshot
    SharedImage image_, snapshot_;
    std::vector<uint32_t> taken_; // the serials of the screens the program took
    // Segments as the X11 keeper makes them, or files as the Wayland one does.
    SharedImage::Memory memory_ = SharedImage::Memory::SystemV;
    Options options_;
    ColorTable colors_;
    std::unique_ptr<Backend> backend_;
    std::vector<std::unique_ptr<TopLevel>> windows_;
};

} // namespace link_test
