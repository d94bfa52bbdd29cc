/*
 * Runs the file handle through the ways it can give up a stream and checks at each step whether
 * the stream is really closed. Each case gets a fresh pipe-backed stream and a probe that asks the
 * pipe's read end for a hang-up. A last test uses a device that is always full to show that close
 * reports a failed flush.
 */
#include "plat/FileHandle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <unistd.h>

namespace {

// A stream over the write end of a pipe: the read end sees the hang-up exactly when the stream is
// closed, so a test can tell "closed" from "still open" without guessing at descriptor numbers.
struct PipeStream {
  int readEnd = -1;
  FILE* stream = nullptr;

  // When pipe fails, the stream stays null and the test's assertion stops the case. After fdopen
  // the write descriptor belongs to the stream, so the destructor closes just the read end.
  PipeStream() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    readEnd = fds[0];
    stream = ::fdopen(fds[1], "w");
  }
  ~PipeStream() {
    if (readEnd >= 0) ::close(readEnd);
  }
  bool writerClosed() const {
    // The zero timeout makes this a pure query. With the writer open and nothing written, poll
    // returns 0 and the answer is false; once the writer is gone, it returns 1 with POLLHUP.
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
  }
};

TEST(PlatFileHandleTest, EveryWayOfLettingGoClosesTheStreamExactlyWhenItShould) {
  struct Case {
    const char* name;
    std::function<void(FILE*, std::function<bool()>)> run;
  };
  const Case cases[] = {
      {"destroyed",
       [](FILE* f, std::function<bool()> closed) {
         {
           plat::FileHandle h(f);
           EXPECT_FALSE(closed());
         }
         EXPECT_TRUE(closed());
       }},
      {"reset",
       [](FILE* f, std::function<bool()> closed) {
         plat::FileHandle h(f);
         h.reset();
         EXPECT_TRUE(closed());
         EXPECT_FALSE(h);
       }},
      {"assigned over",
       [](FILE* f, std::function<bool()> closed) {
         plat::FileHandle h(f);
         // Assigning an empty handle must close the stream the left side held, or it would leak.
         h = plat::FileHandle();
         EXPECT_TRUE(closed());
       }},
      {"moved, then the new owner destroyed",
       [](FILE* f, std::function<bool()> closed) {
         plat::FileHandle outer;
         {
           plat::FileHandle inner(f);
           outer = std::move(inner);
           // The moved-from handle must be empty, otherwise its destructor would close the stream
           // that outer now owns.
           EXPECT_EQ(inner.get(), nullptr);
         }
         EXPECT_FALSE(closed());
         EXPECT_EQ(outer.get(), f);
         outer.reset();
         EXPECT_TRUE(closed());
       }},
      {"closed with its result checked",
       [](FILE* f, std::function<bool()> closed) {
         plat::FileHandle h(f);
         EXPECT_TRUE(h.close());
         EXPECT_TRUE(closed());
         EXPECT_FALSE(h);
         EXPECT_TRUE(h.close());  // nothing left to close
       }},
      {"adopted from a plain pointer by closeFile",
       [](FILE* f, std::function<bool()> closed) {
         FILE* member = f;
         EXPECT_TRUE(plat::closeFile(member));
         // closeFile clears the caller's own pointer, which makes the second call below harmless.
         EXPECT_EQ(member, nullptr);
         EXPECT_TRUE(closed());
         EXPECT_TRUE(plat::closeFile(member));
       }},
      {"released: the caller owns it",
       [](FILE* f, std::function<bool()> closed) {
         FILE* back = nullptr;
         {
           plat::FileHandle h(f);
           back = h.release();
           EXPECT_FALSE(h);
         }
         EXPECT_FALSE(closed());
         ASSERT_EQ(back, f);
         std::fclose(back);
         EXPECT_TRUE(closed());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipeStream p;
    ASSERT_NE(p.stream, nullptr);
    c.run(p.stream, [&p] { return p.writerClosed(); });
  }
}

TEST(PlatFileHandleTest, CloseReportsAWriteThatFailsOnlyWhenTheBufferIsFlushed) {
  // /dev/full accepts the open and the buffered write; the loss shows only at the close.
  plat::FileHandle out(std::fopen("/dev/full", "w"));
  ASSERT_TRUE(out);
  ASSERT_GE(std::fputs("lost", out.get()), 0);
  // Cleared first so that ENOSPC below can only come from the close.
  errno = 0;
  EXPECT_FALSE(out.close());
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(out);
}

}  // namespace
