#pragma once

#include "formpadraosql.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLookUpForm;

// The questions of one questionnaire with their answer options: a list page
// and an edit page, each with its navigator.
class TmanPerguntasRespostas final : public QWidget {
    Q_OBJECT
public:
    TmanPerguntasRespostas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas, TKxDataSet* opcoes);
    ~TmanPerguntasRespostas() override;

    QTabWidget* pgcPerguntas;
    QWidget* tsPerguntas;
    QWidget* tsCadastro;
    TKxDbGrid* dbgPerguntas;
    QPushButton* btnReordenar;
    TKxToolNavigator* ToolNavigatorPergunta;
    TLabelDBEdit* DESCRICAO;
    QGroupBox* rgTipoObjeto;
    QGroupBox* rgTipoResposta;
    QGroupBox* gbRespostas;
    TKxToolNavigator* ToolNavigatorResposta;
    TKxDbGrid* dbgRespostas;
    TLabelDBEdit* DESCRICAORESPOSTA;
    TLabelDBEdit* APELIDO;
    TLabelDBEdit* TOLERANCIAMINIMA;
    TLabelDBEdit* TOLERANCIAMAXIMA;

    void DefineQuestionario(qint64 questionario) { m_questionario = questionario; }
    qint64 Questionario() const { return m_questionario; }
    // The questions of the questionnaire and the options of the current one.
    void CarregaPerguntas();
    void CarregaOpcoes();
    // The position of a new question: the highest + 1, 1 for the first.
    int ProximaSequencia();
    // Opens the reorder dialog; tests put their own runner.
    std::function<void(QDialog*)> ExecutaDialogo;
    void Reordena();
    // Back to the list, asking to save what is being edited.
    bool VoltaParaLista();

private:
    void PerguntaBefore(int operation, bool& trap);
    void PerguntaAfter(int operation, bool erroTrans);
    void RespostaBefore(int operation, bool& trap);
    void RespostaAfter(int operation, bool erroTrans);
    void AtualizaRadios();
    void HabilitaOpcoes();

    TKxDataSet* m_questionarioDs;
    TKxDataSet* m_perguntas;
    TKxDataSet* m_opcoes;
    TKxDataSource* m_dsPerguntas;
    TKxDataSource* m_dsOpcoes;
    QButtonGroup* m_tipoObjeto;
    QButtonGroup* m_tipoResposta;
    qint64 m_questionario = -1;
    bool m_mudandoPagina = false;
};

// "Consulta Sequência de Perguntas": moves the questions of a questionnaire
// up and down and saves their order.
class TmanConsSeqPerguntas final : public QDialog {
    Q_OBJECT
public:
    TmanConsSeqPerguntas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas);

    TLabelDBEdit* PK_QUESTIONARIO;
    TLabelDBEdit* DESCRICAO;
    TKxDbGrid* dbgPerguntas;
    QToolButton* btnSobe;
    QToolButton* btnDesce;
    QToolButton* btnGrava;
    QPushButton* btnOk;

    void Carrega();
    void Sobe();
    void Desce();
    void Grava();

private:
    TKxDataSet* m_questionario;
    TKxDataSet* m_perguntas;
};

// "Tema do Questionário": questionnaires, each of one business rule, with
// their questions.
class TmanQuestionario final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanQuestionario(QWidget* parent = nullptr);
    ~TmanQuestionario() override;

    TKxDataSet* qAllQuestionario;
    TKxDataSet* qAllPergunta;
    TKxDataSet* qAllRespostaOpcao;
    TKxDataSource* dsAllQuestionario;
    TLookUpForm* lkfQuestionario;
    QGroupBox* PanelEdit;
    TLabelDBEdit* PK_QUESTIONARIO;
    TLabelDBEdit* DESCRICAO;
    TKxLocateCode* FK_REGRANEGOCIO;
    TmanPerguntasRespostas* fraPerguntas;

    void HabilitaEdicao(bool sim);
    bool ValidaDados();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
