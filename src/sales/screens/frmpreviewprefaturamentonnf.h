#pragma once

#include "grfrmpadraowizard.h"

#include <QString>

#include <functional>

class QPushButton;
class TKxMemo;

// "Preview do Pre-Faturamento": the text a pre-billing print made, shown
// before it goes to the printer, with a copy to a file of the user's choice.
// The previewed file is a temporary one: it is deleted when the form closes.
class TFrmPreviewPreFaturamentoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
    // The file shown, for screens that open the preview by its class name.
    Q_PROPERTY(QString Arquivo READ Arquivo WRITE SetArquivo)
public:
    Q_INVOKABLE explicit TFrmPreviewPreFaturamentoNNF(QWidget* parent = nullptr);
    ~TFrmPreviewPreFaturamentoNNF() override;

    // Shows the file modally, then deletes it.
    static void Executa(const QString& arquivo);

    // The save dialog ("Salvar Preview em aquivo."): the chosen file, "" when
    // cancelled. Tests put their own answer here.
    static std::function<QString(QWidget* owner, const QString& titulo)> PedeArquivo;

    void SetArquivo(const QString& arquivo) { m_arquivo = arquivo; }
    QString Arquivo() const { return m_arquivo; }

    // "Salvar em Arquivo": the memo's lines to the file the user names.
    void SalvarEmArquivo();

    TKxMemo* Memo1;
    QPushButton* btnSalvar;

    void done(int result) override;

protected:
    void FormShow() override;

private:
    void ApagaArquivo();

    QString m_arquivo;
};
