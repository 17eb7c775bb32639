#pragma once

#include "kxdataset.h"

// The data preview of the group editor: runs one SELECT typed by the user with
// every parameter at 0, always in a read-only transaction of its own, so that
// nothing typed to try it can change the data. Anything but a SELECT is refused.
class TDataPreviewDataSet : public TKxDataSet {
    Q_OBJECT
public:
    explicit TDataPreviewDataSet(QObject* owner = nullptr);

    // Closes, takes the text as the command and opens it; a failure is raised
    // again as "-Ocorreu um erro ao executar o comando SQL: " and its message.
    void Run(const QString& sql);

protected:
    void InternalOpen() override;
};
