#pragma once

#include "grfrmpadraowizard.h"

#include <QHash>
#include <QString>

class QGroupBox;
class QPushButton;
class QWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;

// The user wizard: the user's own data, password and mail account, his cells,
// subordinates and approval-limit levels (and, on SQL Server, the stock places
// he may use). Everything stays in the wizard's data sets until the last page
// is reached by moving forward; then it is written in one transaction and the
// user's database login is brought up to date.
//
//   TmanCooperador::Executa(-1, "JOAO");   // a new user with that login
//   TmanCooperador::Executa(key, login);   // an existing one
class TmanCooperador : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    // idCooperador -1: a new user, whose name and login come from `login`.
    TmanCooperador(int idCooperador, const QString& login, QWidget* parent = nullptr);
    ~TmanCooperador() override;

    // Opens the wizard modally; true when the user was saved.
    static bool Executa(int idCooperador, const QString& login, QWidget* parent = nullptr);

    // The key of the user being edited (the new key once drawn).
    int IdCooperador() const { return m_idCooperador; }
    bool Salvo() const { return m_salvo; }
    // The password given to a new user until someone types another.
    static QString SenhaPadrao();
    // What the mail password's edit says when the stored password cannot be
    // opened with this installation's key.
    static const QString SenhaEmailIlegivel;

    // Writes the user and his cells, subordinates and levels in one
    // transaction, then his database login. Raises with the failure's message;
    // nothing is written then and the edits stay to be retried.
    void Salva();
    // The "Testar" button: sends a test mail with the account on the screen.
    void Button1Click();
    // The "&Selecionar" buttons of the cells, subordinates and levels pages.
    void SelecionaCelulas();
    void SelecionaSubordinados();
    void SelecionaAlcadas();
    // The button of the last page: the user's permission summary.
    void ImprimeDireitosClick();

    // --- the data the wizard keeps
    TKxDataSet* qCooperador;
    TKxDataSet* qCelulas;       // WFCELULACOOPERADOR of the user
    TKxDataSet* qSubordinados;  // WFCOOPERADORSUB where he is the superior
    TKxDataSet* qAlcadas;       // WFALCADACOOPERADOR of the user

    // --- page "Informações"
    QWidget* tsInformacoes;
    TLabelDBEdit* edNome;
    TLabelDBEdit* edNascimento;
    TLabelDBEdit* edCargo;
    TLabelDBEdit* edLogin;
    TKxEdit* edSenha;  // not bound: SENHA keeps a hash
    TLabelDBComboBox* cbStatus;
    QGroupBox* gbEmail;
    TLabelDBEdit* LabelDBEdit1;  // mail login
    TKxEdit* LabelDBEdit2;       // mail password: stored encoded, so not bound
    TLabelDBEdit* LabelDBEdit3;  // e-mail
    TLabelDBEdit* LabelDBEdit4;  // SMTP
    TLabelDBEdit* LabelDBEdit6;  // port
    TLabelDbCheckBox* ckAutenticacao;
    QPushButton* Button1;  // Testar
    TLabelDbCheckBox* ckLembrete;
    TLabelDbCheckBox* ckMultiTela;
    TLabelDbCheckBox* ckControlador;
    TLabelDBEdit* edRamal;

    // --- page "Células do Colaborador"
    QWidget* tsCelulas;
    TKxDbGrid* grdCelulas;
    QPushButton* btnSelCelulas;
    QWidget* pnlLocais;  // stock places, SQL Server only
    TKxEdit* edLocais;
    QPushButton* btnLocais;

    // --- page "Subordinados"
    QWidget* tsSubordinados;
    TKxDbGrid* grdSubordinados;
    QPushButton* btnSelSubordinados;

    // --- page "Alçada"
    QWidget* tsAlcada;
    TKxDbGrid* grdAlcadas;
    QPushButton* btnSelAlcadas;

    // --- page "Atualização das Informações"
    QWidget* tsFim;
    QPushButton* btnImprimir;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Abre();
    void NovoCooperador();
    void AtualizaNomes();
    void MostraSenhas();
    void AntesDeGravar();
    void SelecionaLocais();
    void Seleciona(const QString& titulo, const QString& sql, const QString& campos, const QString& titulos,
                   const QString& origem, const QString& destino, TKxDataSet* dataSet);
    void RemoveLinha(TKxDbGrid* grid);
    TKxDbGrid* NovaGrade(QWidget* parent, TKxDataSet* dataSet, const QString& field, const QString& title,
                         const QHash<int, QString>* nomes);

    int m_idCooperador;
    QString m_login;
    bool m_aberto = false;
    bool m_salvo = false;
    // A password was typed (or the new user's default given): SENHA is replaced at post.
    bool m_senhaAlterada = false;
    QString m_senhaEmailGravada;  // the stored mail password, decoded
    TKxDataSource* m_dsCooperador;
    TKxDataSource* m_dsCelulas;
    TKxDataSource* m_dsSubordinados;
    TKxDataSource* m_dsAlcadas;
    QHash<int, QString> m_nomesCooperador;  // key -> LOGIN
    QHash<int, QString> m_nomesCelula;      // key -> NOME
    QHash<int, QString> m_nomesAlcada;      // key -> DESCRICAO
};
