#include "cephandle.h"

#include "cepimport.h"
#include "getcepwshandle.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxtextutils.h"

#include <QPointer>

#include <memory>

const QString TCepHandle::MensagemNaoLocalizado = QStringLiteral("Atenção, CEP digitado não localizado.");
const QString TCepHandle::MensagemSemBase =
    QStringLiteral("A base local de CEP não está disponível: coloque o arquivo \"KovaCep.mdb\" na pasta do programa "
                   "ou na pasta de dados do usuário.");

namespace CepHandleImpl {

constexpr qint64 kBrasil = 1058;

// The street of the CEP, its district, and the municipality of its city found
// by name and state without regard to case or accents.
const QString kConsulta = QStringLiteral(
    "SELECT FIRST 1 C.CepLograd, C.CepEnderLoc, C.CepBair1, "
    "(SELECT MIN(M.PK_MUNICIPIO) FROM ALLMUNICIPIO M "
    "  WHERE M.MUNICIPIO COLLATE UNICODE_CI_AI = D.CidNome AND M.FK_UF = UPPER(D.ufSigla)) "
    "FROM CEP C LEFT JOIN CIDADE D ON D.CidCod = C.cidcod "
    "WHERE C.CepCod = ?");

// The look-up prepared once per attachment: a screen asks for CEP after CEP,
// and preparing the statement costs more than running it. It runs in a
// read-only transaction of its own, started and committed around each use, so
// nothing stays open between look-ups. A new attachment (another connection,
// or the same one opened again) prepares it anew.
struct TConsultaPreparada {
    QPointer<TKxConnection> Conexao;
    TFbDatabase* Banco = nullptr;
    isc_db_handle Anexo = 0;
    std::unique_ptr<TFbTransaction> Transacao;
    std::unique_ptr<TFbStatement> Comando;
};

TConsultaPreparada& Preparada(TKxConnection* conexao)
{
    // Never destroyed: at exit its attachment may be gone already.
    static TConsultaPreparada* preparada = new TConsultaPreparada;
    TFbDatabase& banco = conexao->Database();
    if (preparada->Conexao != conexao || preparada->Banco != &banco || preparada->Anexo != *banco.Handle()
        || !preparada->Comando) {
        // The old statement is freed by its own handle alone (a stale one only
        // makes the server answer an error); its transaction is never left open.
        preparada->Comando.reset();
        preparada->Transacao.reset();
        preparada->Conexao = conexao;
        preparada->Banco = &banco;
        preparada->Anexo = *banco.Handle();
        preparada->Transacao = std::make_unique<TFbTransaction>(banco);
        auto comando = std::make_unique<TFbStatement>(banco, *preparada->Transacao);
        comando->Prepare(kConsulta);
        preparada->Comando = std::move(comando);
    }
    return *preparada;
}

} // namespace CepHandleImpl

TCepHandle::TCepHandle(const QString& cep, TKxConnection* connection)
{
    using namespace CepHandleImpl;
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    TCepImport(conexao).Atualiza();

    const QString codigo = OnlyDigits(cep);
    if (codigo.size() == 8) {
        const auto le = [&](TFbStatement& statement) {
            statement.SetParam(0, codigo);
            statement.Execute();
            if (statement.Fetch()) {
                m_naoLocalizado = false;
                m_logradouro = TGetCepWsHandle::JuntaLogradouro(statement.Value(0).toString(),
                                                                statement.Value(1).toString());
                m_bairro = statement.Value(2).toString().trimmed();
                m_municipio = statement.Value(3).isNull() ? 0 : statement.Value(3).toLongLong();
            }
            statement.CloseCursor();
        };
        if (conexao->InTransaction()) {
            conexao->RunInTransaction([&](TFbTransaction& transaction) {
                TFbStatement statement(conexao->Database(), transaction);
                statement.Prepare(kConsulta);
                le(statement);
            });
        } else {
            TConsultaPreparada& preparada = Preparada(conexao);
            preparada.Transacao->Start(true);
            try {
                le(*preparada.Comando);
            } catch (...) {
                preparada.Transacao->Rollback();
                throw;
            }
            preparada.Transacao->Commit();
        }
    }
    if (m_naoLocalizado) {
        bool vazia = false;
        conexao->RunInTransaction(
            [&](TFbTransaction& transaction) {
                TFbStatement statement(conexao->Database(), transaction);
                statement.Prepare(QStringLiteral("SELECT FIRST 1 1 FROM CEP"));
                statement.Execute();
                vazia = !statement.Fetch();
                statement.CloseCursor();
            },
            true);
        if (vazia)
            throw EKxError(MensagemSemBase);
    }
    m_pais = m_municipio != 0 ? kBrasil : 0;
    if (m_naoLocalizado)
        Mensagem(MensagemNaoLocalizado, 0);
}
