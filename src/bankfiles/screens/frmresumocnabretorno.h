#pragma once

#include "dmcnabprocenv.h"
#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QPushButton;
class QTextBrowser;
class TKxClientDataSet;

// "Resumo do Recebimento Eletrônico - Retorno": the titles a return file
// settled, confirmed or rejected, grouped by what happened, as an HTML page
// written in the temporary folder, shown read-only and printable. Mode 2 is
// the supplier-payment return. The page is deleted when the form goes.
class TfrmResumoCNABRetorno final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmResumoCNABRetorno(QWidget* parent = nullptr);
    ~TfrmResumoCNABRetorno() override;

    // Set by the caller before the form is shown.
    QString PastaTemporaria;  // ends in a separator
    QString Arquivo;          // the return file read
    int Modo = 0;             // 2: supplier payments; anything else: collection
    void SetResumo(const QVector<TdmCNABProcEnv::TResumoRetorno>& resumo);

    QTextBrowser* Browser;
    QPushButton* btnImprimirConsulta;

    // The page written, under its mode's name.
    QString CaminhoListagem() const;
    void ImprimirConsulta();

    // Opens a page in the desktop's viewer; tests put their own in its place.
    static std::function<void(const QString& arquivo)> AbreNoNavegador;

protected:
    void FormShow() override;

private:
    bool Plataforma() const;
    void GeraListagem();

    std::unique_ptr<TKxClientDataSet> m_resumo;
    bool m_gerada = false;
};
