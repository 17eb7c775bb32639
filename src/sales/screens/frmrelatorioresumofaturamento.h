#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class TKxEdit;

// A date typed under the mask "!99/99/9999;1; " beside its calendar picker,
// the two kept in step: the picker writes the text, leaving the text sets the
// picker (a text that is no date puts the picker's date back).
class TDataMascarada final : public QWidget {
    Q_OBJECT
public:
    TDataMascarada(const QString& caption, const QString& name, QWidget* parent = nullptr);

    QDate Data() const;
    void SetData(const QDate& data);
    // Reads the typed text into the picker, as leaving the edit does.
    void EdtExit();

    TKxEdit* Edit;
    QDateEdit* Picker;
};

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
