#pragma once

#include <QString>
#include <QWidget>

class QListWidget;
class TKxConnection;

// The users and cells a report (document type 10) or a category (11) is
// granted to, for its activity. The owner sets the document, its type and the
// activity, then Load; Save replaces the grants in one transaction (the
// logged user is always among them, so the author keeps access).
class TmanAutorizacaoDest final : public QWidget {
    Q_OBJECT
public:
    explicit TmanAutorizacaoDest(QWidget* parent = nullptr);

    QListWidget* lstColaboradores = nullptr;
    QListWidget* lstCelulas = nullptr;

    QString DocumentId;
    int DocumentType = 10;
    QString Activity = QStringLiteral("actGRImpRel");
    // The user list's options: colleagues of the cells, subordinates, superiors.
    bool Celula = true;
    bool Subordinados = true;
    bool Superiores = true;
    // Nil: the program's default connection.
    TKxConnection* Connection = nullptr;

    void Load();
    void Save();
};
