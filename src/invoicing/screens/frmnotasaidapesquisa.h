#pragma once

#include <QGroupBox>
#include <QString>
#include <QVector>

class TEnvironmentPesist;
class TKxCheckList;
class TLookUpForm;

// The search page's " Somente status " group of the outgoing-note screen:
// "Em Aberto", "Faturada", "Cancelada" and "Aguard. Faturamento", the first
// three kept per user, and the note search they restrict.
class TNotaSaidaPesquisa final : public QGroupBox {
    Q_OBJECT
public:
    explicit TNotaSaidaPesquisa(QWidget* parent = nullptr);
    ~TNotaSaidaPesquisa() override;

    // The status condition of the checked boxes: one clause per box, joined
    // by " OR ", wrapped as " AND (...)"; "" when none is checked.
    static QString CondicaoStatus(const QVector<bool>& marcados);
    QString CondicaoStatus() const;
    // A name without a stored value leaves its box as it is.
    void Carrega(const TEnvironmentPesist* ambiente);
    void Salva(TEnvironmentPesist* ambiente) const;
    // The note search of the session company over the checked statuses.
    void MontaPesquisa(TLookUpForm* busca) const;

    TKxCheckList* cbStatus;
};
