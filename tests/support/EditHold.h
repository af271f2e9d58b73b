#pragma once

#include "AutoBank.h"
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

/** Keeps a bank's edit values claimed by a writer on a thread of its own, as a writer that lost its
    processor part-way through would, until release(); the writer then makes its change and ends.
*/
class EditHold
{
public:
    explicit EditHold (AutoBank& bank, std::function<void (ProgramRecord&)> change = {})
        : writer ([this, &bank, change]
          {
              bank.modifyEdit ([this, &change] (ProgramRecord& record) noexcept
              {
                  std::unique_lock<std::mutex> lock (mutex);
                  held = true;
                  wake.notify_all();
                  wake.wait (lock, [this] { return released; });

                  if (change)
                      change (record);
              });
          })
    {
        std::unique_lock<std::mutex> lock (mutex);
        wake.wait (lock, [this] { return held; });
    }

    ~EditHold()  { release(); }

    /** Lets the writer finish; returns once its write has ended. */
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            released = true;
        }

        wake.notify_all();

        if (writer.joinable())
            writer.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool held = false, released = false;
    std::thread writer;
};

/** Runs calls on a thread of its own, as the audio thread would make them, and tells whether they
    all returned within a few seconds. join() waits for them in any case.
*/
class AudioThreadCalls
{
public:
    explicit AudioThreadCalls (std::function<void()> calls)
        : done (finished.get_future()),
          thread ([this, calls] { calls(); finished.set_value(); })
    {
    }

    ~AudioThreadCalls()  { join(); }

    bool returned()
    {
        return done.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

private:
    std::promise<void> finished;
    std::future<void> done;
    std::thread thread;
};
