#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QDateEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
class TNfeSpedHandle;
struct TBackupXmlConfiguracao;

// "Tresvel NF-e": the stored XML of the NF-e issued in a period uploaded to
// the backup server, one folder per month, skipping those already there.
class TFrmTresvelNFe final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmTresvelNFe(QWidget* parent = nullptr);
    ~TFrmTresvelNFe() override;

    // Handlers, also for tests.
    void TbNotasShow();
    void TbsEnivoShow();
    void MarcaTodas(bool marcar);
    TKxClientDataSet* Lista() const;

    // The server's settings; the default reads the general configuration.
    static std::function<TBackupXmlConfiguracao()> Configuracao;

    QDateEdit* DataIni;
    QDateEdit* DataFim;
    QWidget* TbNotas;
    TKxDbGrid* DbgNotas;
    QPushButton* BtnTodas;
    QPushButton* BtnNenhuma;
    QWidget* TbsEnivo;
    TKxMemo* Memo1;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    bool m_configurada = false;
    bool m_enviando = false;
    std::unique_ptr<TNfeSpedHandle> m_construtor;
    TKxDataSource* m_dsLista;
};
