#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TKxDataSource;
class TKxDbGrid;

// The write-offs of the title a titles screen shows, as a frame of that
// screen: the list above, the chosen write-off's details ("Pagamento") and its
// notes below. A receivable and a payable frame share this shape; each lays
// out its own details and runs its own cancelling.
class TmanTituloDocBaixaCons : public QWidget {
    Q_OBJECT
public:
    explicit TmanTituloDocBaixaCons(QWidget* owner);
    ~TmanTituloDocBaixaCons() override;

    TKxDbGrid* dbg;
    QTabWidget* pgcDetalhe;
    QLineEdit* edtDocumento;
    QLineEdit* edtEmissao;
    QLineEdit* edtFormaPagto;
    QLineEdit* edtConta;
    QLineEdit* edtSituacao;
    QLineEdit* edtValorTitulo;
    QPlainTextEdit* mmoObservacao;
    QPushButton* btnCancelarLanctoBaixa;

protected:
    static QString Formata(const TKxDecimal& valor);
    // The first column the statement gives for the key ":K"; "" for a null key.
    static QString Descricao(const QString& sql, const QVariant& chave);
    static QLineEdit* Mostra(QWidget* pai, QGridLayout* grid, const char* nome, const QString& caption, int linha,
                             int coluna, QLabel** rotulo = nullptr);
    // The list on the source and the detail tabs; the "Pagamento" page, for
    // the subclass to fill before it calls MontaObservacao.
    QWidget* MontaLista(TKxDataSource* fonte);
    void MontaObservacao();
    // The payment form, account, situation and notes of the current write-off.
    void MostraDescricoes(const std::function<QVariant(const char*)>& chave, const QString& observacao);

private:
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_observacoes = nullptr;
};
