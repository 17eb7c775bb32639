#pragma once

#include "formpadraosql.h"

class TKxDataSet;
class TLookUpForm;
class TmanPerfilDefinicao;

// The register of the bank-file profiles: a search page and the profile's
// data page, saved with its accounts by the navigator. A new profile belongs
// to the session company.
class TmanPerfilDef : public TFormPadraoSql {
    Q_OBJECT
public:
    ~TmanPerfilDef() override;

    QString ChaveEscolhida() const;
    TmanPerfilDefinicao* Frame() const { return m_frame; }

    TKxDataSet* qPerfil;
    TLookUpForm* LookUpForm1;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    // The search's statement.
    virtual QString SqlPesquisa() const = 0;

protected:
    TmanPerfilDef(TKxDataSet* perfil, const QString& campoChave, QWidget* parent);

    // After the profile opened with that key.
    virtual void PerfilAberto(int chave) { Q_UNUSED(chave); }
    void SetFrame(TmanPerfilDefinicao* frame);

    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReabreContas();

    TmanPerfilDefinicao* m_frame = nullptr;
    QString m_campoChave;
    int m_chaveGravada = 0;  // the profile saved last on the data page
    bool m_pesquisaFeita = false;
};
