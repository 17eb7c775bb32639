// The messages an outgoing note prints without anyone typing them: the
// standard messages its items' CFOPs and fiscal formulas and its client point
// to, each once, after the messages already there.
#include "notasaidahandle.h"

#include "itemnota.h"
#include "nota.h"
#include "notasaidadao.h"
#include "pedidonotamensagem.h"

#include "cliforendereco.h"
#include "empresa.h"
#include "fatcfop.h"
#include "formulafiscal.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "menscfop.h"
#include "kxsql.h"

#include <QSet>

namespace notasaidamensagens {

// Adds to an outgoing note the standard messages its items and its client point to, keeping each
// standard message once. MensagensDosItens collects keys from each item's CFOP messages that match
// the company's state, the commercial address's state and the tax situation, then from the item's
// fiscal formula. GeraMensagens can first clear the automatic rows, then adds each key, then the
// client's configured and listed messages. IncluiMensagemPadrao appends one row per filled text
// line of a standard message, numbering on from the last row.
class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness* objeto) : m_objeto(objeto) { m_objeto->DisableValidation(); }
    ~TSemValidacao() { m_objeto->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness* m_objeto;
};

class TGuardaPosicao final {
public:
    // Pushes a bookmark only for an active object and pops it when the scope ends, swallowing a
    // failure so the destructor does not throw.
    explicit TGuardaPosicao(TBusiness* objeto) : m_objeto(objeto)
    {
        if (m_objeto->Active()) {
            m_objeto->PushBookmark();
            m_guardou = true;
        }
    }
    ~TGuardaPosicao()
    {
        if (m_guardou) {
            try {
                m_objeto->PopBookmark();
            } catch (...) {
            }
        }
    }
    TGuardaPosicao(const TGuardaPosicao&) = delete;
    TGuardaPosicao& operator=(const TGuardaPosicao&) = delete;

private:
    TBusiness* m_objeto;
    bool m_guardou = false;
};

// Null, inactive and empty objects all count as having no rows.
bool TemLinhas(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

// The standard messages of the items, in item order; a key may repeat.
QVector<int> MensagensDosItens(TNota* nota)
{
    QVector<int> chaves;
    TItemNota* itens = nota->GetItems();
    if (!TemLinhas(itens))
        return chaves;
    // Either state stays empty without a company or commercial address, and then only CFOP
    // messages with an empty state in that column match.
    QString ufOrigem;
    if (TEmpresa* empresa = nota->GetEmpresa(); empresa && !empresa->IsEmpty())
        ufOrigem = empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed();
    QString ufDestino;
    if (TCliForEndereco* endereco = nota->GetEndComercial(); endereco && !endereco->IsEmpty())
        ufDestino = endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed();

    TGuardaPosicao guarda(itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TFormulaFiscal* formula = itens->GetFormulaFiscal();
        const bool temFormula = formula && !formula->IsEmpty();
        // Without a fiscal formula the situation is empty, so only CFOP messages with an empty tax
        // situation match.
        const QString situacao =
            temFormula ? formula->GetFieldAsString(TFormulaFiscal::Fk_SitTributariaSubst).trimmed() : QString();
        TFatCfop* cfop = itens->GetCfop();
        TMensCfop* mensagensCfop = cfop && !cfop->IsEmpty() ? cfop->GetMensagens() : nullptr;
        if (TemLinhas(mensagensCfop)) {
            TGuardaPosicao guardaCfop(mensagensCfop);
            for (mensagensCfop->First(); !mensagensCfop->Eof(); mensagensCfop->Next()) {
                const int chave = mensagensCfop->GetFieldAsInteger(TMensCfop::fk_mensPadrao);
                // A CFOP message counts only with a positive key and with origin state,
                // destination state and tax situation all equal to the note's.
                if (chave > 0
                    && mensagensCfop->GetFieldAsString(TMensCfop::fk_ufOrigem).trimmed() == ufOrigem
                    && mensagensCfop->GetFieldAsString(TMensCfop::fk_ufDestino).trimmed() == ufDestino
                    && mensagensCfop->GetFieldAsString(TMensCfop::fk_sitTributaria).trimmed() == situacao)
                    chaves << chave;
            }
        }
        // The formula's own message comes after the item's CFOP messages.
        if (temFormula) {
            const int chave = formula->GetFieldAsInteger(TFormulaFiscal::fk_mensPadrao);
            if (chave > 0)
                chaves << chave;
        }
    }
    return chaves;
}

} // namespace notasaidamensagens

void TNotaSaidaHandle::GeraMensagens(TNota* nota, bool atualiza)
{
    using namespace notasaidamensagens;
    // Validation stays off and the items' position is kept for the whole generation, client
    // messages included.
    TSemValidacao semValidacao(nota);
    TGuardaPosicao guardaItens(nota->GetItems());
    // The keys are read before the removal below, which only touches message rows.
    const QVector<int> chaves = MensagensDosItens(nota);
    // With atualiza, untyped automatic rows go first; a message kept for its typed rows is then
    // found and not added twice.
    if (atualiza)
        RemoveMensagensAutomaticas(nota);
    // A key repeated in the list is added once, since LocalizaMensagem finds it after its first
    // inclusion.
    for (const int chave : chaves)
        if (!LocalizaMensagem(nota, chave))
            IncluiMensagemPadrao(nota, chave);

    const qint64 cliente = nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    // Without a client key the client's messages are skipped.
    if (cliente <= 0)
        return;
    const QVector<kxsql::TRow> doCliente =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FK_MENSPADRAO FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :CLIFOR"),
                      {{QStringLiteral("CLIFOR"), cliente}});
    // The client's configured message comes first, then each MSGPADRAOCLIFOR message in key order;
    // IncluiMensagemPadrao skips any already on the note.
    if (!doCliente.isEmpty() && !doCliente[0][0].isNull() && kxsql::Key(doCliente[0][0]) != 0)
        IncluiMensagemPadrao(nota, int(kxsql::Key(doCliente[0][0])));
    const QVector<kxsql::TRow> lista =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FK_MSGPADRAO FROM MSGPADRAOCLIFOR WHERE FK_CLIFOR = :CLIFOR "
                                     "ORDER BY PK_MSGPADRAOCLIFOR"),
                      {{QStringLiteral("CLIFOR"), cliente}});
    for (const kxsql::TRow& linha : lista)
        IncluiMensagemPadrao(nota, int(kxsql::Key(linha[0])));
}

void TNotaSaidaHandle::RemoveMensagensAutomaticas(TNota* nota)
{
    using namespace notasaidamensagens;
    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    if (!TemLinhas(mensagens))
        return;
    // A standard message the user took over by typing in one of its lines stays whole.
    QSet<int> digitadas;
    // First pass: the keys of standard messages that have at least one typed row.
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
        const int chave = mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao);
        if (mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado) && chave > 0)
            digitadas.insert(chave);
    }
    mensagens->First();
    // Example: message 7 with one typed and one untyped row keeps both; an untyped row of message
    // 9 with no typed row is deleted, as is an untyped row with key zero. After each Delete the
    // scan restarts from the first row.
    while (!mensagens->Eof()) {
        if (!mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado)
            && !digitadas.contains(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao))) {
            mensagens->Delete();
            mensagens->First();
        } else {
            mensagens->Next();
        }
    }
}

bool TNotaSaidaHandle::LocalizaMensagem(TNota* nota, int mensPadrao)
{
    using namespace notasaidamensagens;
    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    if (!TemLinhas(mensagens))
        return false;
    TGuardaPosicao guarda(mensagens);
    // The guard restores the cursor even when a match returns early from inside the loop.
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
        if (mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao) == mensPadrao)
            return true;
    return false;
}

void TNotaSaidaHandle::IncluiMensagemPadrao(TNota* nota, int mensPadrao)
{
    using namespace notasaidamensagens;
    // A positive key already on the note adds nothing; a key of zero or less skips this check.
    if (mensPadrao > 0 && LocalizaMensagem(nota, mensPadrao))
        return;
    std::unique_ptr<TKxDataSet> padrao = TNotaSaidaDAO::SqlMensPadrao(QString::number(mensPadrao)).CriaQuery();
    padrao->Open();
    // A key with no standard message adds nothing.
    if (padrao->IsEmpty())
        return;
    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    int ordem = 0;
    if (TemLinhas(mensagens)) {
        // Numbering continues from the ordem of the last row, so with no rows the first appended
        // row gets 1.
        mensagens->Last();
        ordem = mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem);
    }
    for (padrao->First(); !padrao->Eof(); padrao->Next()) {
        const QString tipo = padrao->FieldByName(QStringLiteral("TIPOMSG"))->AsString().trimmed();
        // Kinds 5 and 6 belong to orders and quotations only.
        if (tipo == QLatin1String("5") || tipo == QLatin1String("6"))
            continue;
        // Each of the ten text fields that is not blank becomes its own row: with last ordem 3 and
        // only MENSAGEM1 and MENSAGEM4 filled, rows 4 and 5 are appended.
        for (int n = 1; n <= 10; ++n) {
            const QString texto = padrao->FieldByName(QStringLiteral("MENSAGEM%1").arg(n))->AsString();
            if (texto.trimmed().isEmpty())
                continue;
            mensagens->Append();
            mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, ++ordem);
            mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao, mensPadrao);
            mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota, nota->PKValue().toLongLong());
            // The text first: writing it marks the row as typed.
            mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto);
            mensagens->SetFieldAsString(TPedidoNotaMensagem::digitado, QStringLiteral("0"));
            mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
            mensagens->Post();
        }
    }
}
