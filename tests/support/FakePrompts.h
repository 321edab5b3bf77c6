#pragma once
// Prompts for window tests: answers come from queues the test fills, and every text shown is kept.

#include "platform/Prompts.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace td::test {

class FakePrompts : public IPrompts {
public:
    QStringList messages;                            // texts of message boxes, in order
    QStringList notices;                             // texts of notice dialogs
    std::vector<FileDialogSpec> fileDialogs;         // every file dialog opened
    std::deque<std::optional<QString>> fileAnswers;  // answers for the next file dialogs (none: Cancel)
    std::vector<std::vector<MenuItem>> menus;
    std::vector<QPoint> menuPositions;
    std::deque<int> menuAnswers;
    std::function<void()> duringMessageBox;          // runs while a message box is up

    void MessageBox(QWidget*, const QString& text) override {
        messages << text;
        if (duringMessageBox) duringMessageBox();
    }
    std::optional<QString> OpenFileDialog(QWidget*, const FileDialogSpec& settings) override {
        fileDialogs.push_back(settings);
        if (fileAnswers.empty()) return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    int TrackPopupMenu(QWidget*, const std::vector<MenuItem>& items, const QPoint& at) override {
        menus.push_back(items);
        menuPositions.push_back(at);
        if (menuAnswers.empty()) return 0;
        const int answer = menuAnswers.front();
        menuAnswers.pop_front();
        return answer;
    }
    void Notice(QWidget*, const QString& text) override { notices << text; }
};

class FakeVolume : public IWaveVolume {
public:
    std::optional<uint32_t> value = 0xFFFFFFFFu;
    std::vector<uint32_t> writes;
    std::optional<uint32_t> GetVolume() const override { return value; }
    void SetVolume(uint32_t packed) override {
        writes.push_back(packed);
        value = packed;
    }
};

}  // namespace td::test
