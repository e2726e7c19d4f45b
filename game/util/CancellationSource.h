#pragma once
// A one-way signal: once cancelled, every token taken from the source reads
// as cancelled, from any thread.

#include <atomic>
#include <memory>

class CancellationToken {
public:
    CancellationToken() = default;
    bool IsCancellationRequested() const { return flag && flag->load(std::memory_order_acquire); }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const std::atomic<bool>> flag) : flag(std::move(flag)) {}
    std::shared_ptr<const std::atomic<bool>> flag;
};

class CancellationSource {
public:
    CancellationSource() : flag(std::make_shared<std::atomic<bool>>(false)) {}
    void Cancel() { flag->store(true, std::memory_order_release); }
    bool IsCancellationRequested() const { return flag->load(std::memory_order_acquire); }
    CancellationToken Token() const { return CancellationToken(flag); }

private:
    std::shared_ptr<std::atomic<bool>> flag;
};
