#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QMenu;
class TGRXMLReader;
class TKxConnection;

// An activity of the rights tree as the menu builder and the screens see it.
struct TActivityReg {
    qint64 Key = -1;
    QString Nome;     // "Atividade %d não encontrada! " when not found
    QString Apelido;  // trimmed, upper case
    bool Grupo = false;
    bool ShowMenu = false;
};

struct TCooperadorReg {
    qint64 Key = -1;
    QString Nome;
    QString Cargo;
    QString Status;
};

// One entry of the user and cell lists: the name shown and its key.
struct TNomeChave {
    QString Nome;
    qint64 Key = 0;
};
using TListaNomeChave = QVector<TNomeChave>;

// Which activities (menu actions) the logged user may use, and with which
// rights. Rights belong to cells; a user gets the union of the rights of every
// cell he belongs to. Loaded once after login (Carrega); the launcher asks it
// before opening a screen, the main window walks the activity tree through it.
// It also keeps the activity log and the user's presence row.
//
// The rights string: insert, edit, delete as "1"/"0", then "1" for rights read
// from a cell; "1111" full access, "0000" read-only.
class TCheckAcess final {
public:
    // Nil: the default connection.
    explicit TCheckAcess(TKxConnection* connection = nullptr);
    ~TCheckAcess();
    TCheckAcess(const TCheckAcess&) = delete;
    TCheckAcess& operator=(const TCheckAcess&) = delete;

    QString ClassName() const { return QStringLiteral("TCheckAcess"); }

    // Loads the user's rights; the activity tree is read on the first call only.
    void Carrega(qint64 idCooperador, bool acessoTotal, bool somenteLeitura);

    bool Ativo() const { return m_ativo; }
    bool AcessoTotal() const { return m_acessoTotal; }
    bool SomenteLeitura() const { return m_somenteLeitura; }
    qint64 IdCooperador() const { return m_idCooperador; }

    // The operations below that read the loaded rights raise
    // "-TCheckAcess não está Ativo!" before Carrega.

    // Nickname compared without regard to case. Found: its rights become current.
    bool TemAcesso(const QString& apelido);
    // 0 answers false at once.
    bool TemAcessoId(qint64 idAtividade);
    // Raises "-Acesso Negado à atividade: " + the activity's name when refused.
    void ExigeAcesso(const QString& apelido);
    // Rights string of the activity last found by TemAcesso/TemAcessoId.
    QString GetDireitos() const;
    // Help file of the activity (nickname compared exactly); empty when none.
    QString GetHelp(const QString& apelido) const;
    // -1 when no activity has that nickname.
    qint64 GetIdAtividade(const QString& apelido) const;
    QString GetApelido(qint64 idAtividade) const;
    void GetAtividade(qint64 idAtividade, TActivityReg& reg);
    void GetAtividadePorApelido(const QString& apelido, TActivityReg& reg);

    // Reports every activity below the module (nickname compared exactly), in
    // tree order, to OnAdicionaAtividade; the rights are not consulted here.
    void MontaMenu(const QString& moduleApelido);
    // The parent's menu comes in (nil for the module's own children); the
    // callback may put there the submenu it made for a group, which then
    // becomes the parent of the group's children.
    std::function<void(const TActivityReg& reg, QMenu*& parent)> OnAdicionaAtividade;

    // The rights tree of the current activity (a union over the user's cells).
    TGRXMLReader* ParametrosAtuais() const { return m_parametrosAtuais.get(); }
    // The definition of the activity last reported by MontaMenu or GetAtividade.
    TGRXMLReader* ParametrosMenu() const { return m_parametrosMenu.get(); }

    // --- users and cells for the workflow screens
    void GetCooperador(qint64 idCooperador, TCooperadorReg& reg);
    void ListaCooperadores(TListaNomeChave& lista, qint64 idSuperior = 0);
    void ListaCooperadoresAtividade(qint64 idAtividade, TListaNomeChave& lista, qint64 idSuperior = 0,
                                    const QList<qint64>& cooperadores = {});
    void ListaCooperadoresDestino(TListaNomeChave& lista, bool celula, bool subordinados, bool superiores);
    void ListaCelulas(TListaNomeChave& lista);
    void ListaCelulasAtividade(qint64 idAtividade, TListaNomeChave& lista);
    void ListaCelulasCooperador(TListaNomeChave& lista);

    // --- activity log
    // Starts a log row (FK_Atividade -1 for a nickname that is no activity); its key.
    qint64 IniciaLogAtividade(const QString& apelido);
    void FinalizaLogAtividade(qint64 idLog);
    // A log row of the activity without an end, started today or later (server date).
    bool AtividadeEmAndamento(const QString& apelido);

private:
    struct TDireito {
        qint64 IdAtividade = 0;
        QString Parametros;
        QString Apelido;
        QString Status;
        QString Help;
    };
    struct TAtividade {
        qint64 Key = 0;
        qint64 Parent = 0;
        QString Apelido;
        QString Nome;
        QString Grupo;
        QString Parametros;
        int Ordem = 0;
        QString Padrao;
    };
    void ExigeAtivo() const;
    TKxConnection* Connection() const;
    void CarregaAtividades();
    // Makes the rights of these rows of m_direitos current (a union).
    void Seleciona(const QVector<int>& rows);
    const TAtividade* AtividadePorKey(qint64 key) const;
    void WalkMenu(qint64 parentKey, QMenu* parent);
    void FillReg(const TAtividade& atividade, TActivityReg& reg);
    void AtualizaPresenca();

    TKxConnection* m_connection;
    std::unique_ptr<TGRXMLReader> m_parametrosAtuais;
    std::unique_ptr<TGRXMLReader> m_parametrosMenu;
    bool m_acessoTotal = false;
    bool m_somenteLeitura = false;
    bool m_ativo = false;
    qint64 m_idCooperador = 0;
    QVector<TDireito> m_direitos;      // one per (cell, activity) of the user, by activity
    QVector<TAtividade> m_atividades;  // every activity not removed, by parent then order
    bool m_atividadesCarregadas = false;
};

// The program-wide checker, created on first use on the default connection.
TCheckAcess* CheckAcess();
void FreeCheckAcess();
