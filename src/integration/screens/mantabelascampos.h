#pragma once

#include "formpadraosql.h"

#include <QListWidget>
#include <QVector>

#include <functional>

class QAction;
class QGroupBox;
class QToolButton;
class TDmGeraMod;
class TKxDataSet;
class TKxDataSource;
class TKxDbCheckBoxCustom;
class TKxDbGrid;
class TKxToolNavigator;
class TLabelDBEdit;
class TLookUpForm;

// One list of a pair whose items move to the other: a drop is taken only from
// the partner, and moves the partner's selected items here.
class TListaTroca final : public QListWidget {
    Q_OBJECT
public:
    explicit TListaTroca(QWidget* parent = nullptr);

    TListaTroca* Par = nullptr;
    // Told after items came in, by a drop or a move.
    std::function<void()> OnMudou;

    // Moves the selected items (or all) of the partner into this list.
    void TrazDoPar(bool todos);
    // Adds an item carrying its key.
    void Adiciona(const QString& texto, qint64 chave);
    // The keys of every item, in list order.
    QVector<qint64> Chaves() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// "Manutenção de Tabelas e Campos": the catalogue of tables and fields the
// document-model generator offers. Each table has a friendly name and an
// optional filter, its fields, and the systems and model types it belongs
// to, which move between the current and the available lists and are saved
// as one row each.
class TmanTabelasCampos final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanTabelasCampos(QWidget* parent = nullptr);
    ~TmanTabelasCampos() override;

    // The search list: the tables of system 2 and model type 1.
    static QString SqlPesquisa();

    // Handlers, also for tests.
    void AbreModelo(const QVariant& chave);
    void PreencheListas();
    QString ChaveEscolhida() const;
    // Replaces the model's system and type rows by the items of the current
    // lists, in the transaction open.
    void GravaRelacoes(qint64 modelo);

    TDmGeraMod* DmGeraMod;
    TKxDataSet* qModelo;
    TKxDataSet* qModeloCampo;
    TKxDataSource* dsModelo;
    TKxDataSource* dsModeloCampo;
    TLookUpForm* LookUpForm1;
    QGroupBox* pnlTabela;
    TLabelDBEdit* ldbTabelaBanco;
    TLabelDBEdit* ldbNomeTabela;
    TLabelDBEdit* ldbCampoCondicao;
    TLabelDBEdit* ldbValorCondicao;
    QGroupBox* pnlSistemas;
    TListaTroca* lstSistemasAtuais;
    TListaTroca* lstSistemasDisponiveis;
    QAction* actIncluiSistema;
    QAction* actIncluiTodosSistemas;
    QAction* actRetiraSistema;
    QAction* actRetiraTodosSistemas;
    QGroupBox* pnlTipos;
    TListaTroca* lstModelosAtuais;
    TListaTroca* lstModelosDisponiveis;
    QAction* actIncluiModelo;
    QAction* actIncluiTodosModelos;
    QAction* actRetiraModelo;
    QAction* actRetiraTodosModelos;
    TKxToolNavigator* tnCampos;
    TKxDbGrid* dbgCampos;
    QGroupBox* pnlCampo;
    TLabelDBEdit* ldbCampoBanco;
    TLabelDBEdit* ldbNomeCampo;
    TKxDbCheckBoxCustom* chkCampoLoop;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void HabilitaEdicao(bool habilita);
    void AtualizaAcoesListas();
    void CamposBeforeManagerRec(int operation, bool& trap);
    void CamposAfterManagerRec(int operation);

    qint64 m_modeloExcluido = 0;
    bool m_pesquisaCriada = false;
};
