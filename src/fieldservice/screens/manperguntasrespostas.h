#pragma once

#include <QWidget>

#include <functional>

class QButtonGroup;
class QDialog;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxToolNavigator;
class TLabelDBEdit;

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
