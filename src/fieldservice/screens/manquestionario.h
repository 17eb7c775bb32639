/*
 * Declares the questionnaire screen: its three queries, the data source shared by the edit panel,
 * the search, the TmanPerguntasRespostas frame, and the page and navigator hooks it overrides from
 * TFormPadraoSql.
 */
#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;
class TmanPerguntasRespostas;

// "Tema do Questionário": questionnaires, each of one business rule, with
// their questions.
class TmanQuestionario final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanQuestionario(QWidget* parent = nullptr);
    ~TmanQuestionario() override;

    // The page changes and the close open or close these three queries together.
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
    // Handed to TFinRegistro::AbrePesquisa on every activation.
    bool m_pesquisaCriada = false;
};
