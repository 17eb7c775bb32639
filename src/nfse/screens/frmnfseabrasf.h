#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TNotaSaida;

// "Envio de NFS-e": the period and RPS series, the issued service notes of
// the period to mark, then each marked note sent to the session company's
// city and its answer stored; "Retorno NFSe" leads to the return screen.
class TFrmNFSeAbrasf final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmNFSeAbrasf(QWidget* parent = nullptr);
    ~TFrmNFSeAbrasf() override;

    TKxEdit* DtIni;
    TKxEdit* DtFin;
    QDateEdit* dtpIni;
    QDateEdit* dtpFin;
    TKxLocateCode* fk_serie;
    QCheckBox* CkbEnviar;
    QWidget* TbsNotas;
    TKxDbGrid* DbgNotas;
    QCheckBox* CkbTodos;
    QWidget* TbsEnvio;
    QPlainTextEdit* Memo;
    QPushButton* btnRetornoNFSe;

    int CodigoIbge() const { return m_ibge; }
    TKxDataSet* Notas() const { return m_notas; }
    void MarcaTodas();
    void Log(const QString& linha);

    // The invoicing hook: a service note just issued opens the screen modally.
    static void EnviaAutomatico(TNotaSaida* nota);
    // How the hook shows the screen (tests answer it without a loop).
    static std::function<void(TFrmNFSeAbrasf* tela)> Exibe;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void TbsNotasShow();
    void TbsEnvioShow();
    void btnRetornoNFSeClick();

    int m_ibge = 0;
    QString m_cidade;
    TKxDataSet* m_serie;
    TKxDataSource* m_dsSerie;
    TKxDataSet* m_notas;
    TKxDataSource* m_dsNotas;
};
