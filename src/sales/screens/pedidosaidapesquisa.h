#pragma once

#include <QGroupBox>
#include <QString>
#include <QVector>

class TEnvironmentPesist;
class TKxCheckList;
class TLookUpForm;

// The search page's " Somente status " group of the sales-order screen: the
// statuses of orders or of quotations, kept per user, and the search
// statement they restrict.
class TPedidoSaidaPesquisa final : public QGroupBox {
    Q_OBJECT
public:
    explicit TPedidoSaidaPesquisa(QWidget* parent = nullptr);
    ~TPedidoSaidaPesquisa() override;

    // The boxes of orders (seven) or of quotations (four).
    void PreparaStatus(bool orcamento);
    // The statuses of the checked boxes.
    QVector<int> FiltroStatus() const;
    // A name without a stored value leaves its box as it is.
    void Carrega(const TEnvironmentPesist* ambiente);
    void Salva(TEnvironmentPesist* ambiente) const;
    // The search of the document type over the checked statuses and, with an
    // item text, the orders holding that item (none when no order does).
    void MontaPesquisa(TLookUpForm* busca, const QString& tipoDocumento, const QString& item) const;

    TKxCheckList* cbStatus;

private:
    const QStringList& Nomes() const;
    bool m_orcamento = false;
};
