#pragma once

#include "datamascarada.h"
#include "grfrmpadraowizard.h"

#include <QDate>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTextBrowser;

// "Relatório resumo do faturamento": what the session company billed per
// product in a period through the receivable instalments of its notes,
// printed on the character grid or listed in HTML by product hierarchy.
class TfrmRelatorioResumoFaturamento final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmRelatorioResumoFaturamento(QWidget* parent = nullptr);
    ~TfrmRelatorioResumoFaturamento() override;

    int Filtro() const;
    bool PorVencimento() const;
    QDate DataInicial() const;
    QDate DataFinal() const;
    bool Sintetico() const;
    // The synthetic page written last; empty before.
    const QString& Arquivo() const { return m_arquivo; }

    // Handlers, also for tests.
    void chkVencimentoClick();
    void chkEmissaoClick();
    void tsRelatorioShow();
    void btnImprimirClick();

    QCheckBox* chkVencimento;
    QGroupBox* gbVencimento;
    TDataMascarada* dtVencimentoInicial;
    TDataMascarada* dtVencimentoFinal;
    QCheckBox* chkEmissao;
    QGroupBox* gbEmissao;
    TDataMascarada* dtEmissaoInicial;
    TDataMascarada* dtEmissaoFinal;
    QRadioButton* rbContratos;
    QRadioButton* rbPedidosNotas;
    QRadioButton* rbTodos;
    QCheckBox* chkSeparaGrupo;
    QRadioButton* rbResumo;
    QRadioButton* rbSintetico;
    QWidget* tsRelatorio;
    QTextBrowser* Browser;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QString m_arquivo;
    bool m_ativado = false;
    bool m_trocando = false;
};
