#include "chequeterceirocpaghandle.h"

#include "baixacpaghandle.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "chequeterceirodao.h"
#include "chequeterceirohandle.h"
#include "fincrec.h"

#include "fincampos.h"
#include "finconexaopadrao.h"
#include "finretry.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace chequeterceirocpag {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

struct TCheque {
    qint64 chave = 0;
    QString numero;
    TKxDecimal valor;
    QDate emissao;
};

}  // namespace chequeterceirocpag

void TChequeTerceiroCPagHandle::PagaTitulos(qint64 fornecedor, const QList<qint64>& titulos,
                                            const QList<qint64>& cheques, const QDate& dataRepasse, bool liquidar)
{
    using chequeterceirocpag::U;
    if (fornecedor <= 0)
        throw EKxError(U("-É obrigatório informar o fornecedor."));
    if (titulos.isEmpty())
        throw EKxError(U("-Selecione ao menos 1 título para prosseguir."));
    if (cheques.isEmpty())
        throw EKxError(U("-Insira ao menos 1 cheque para prosseguir."));
    if (!dataRepasse.isValid())
        throw EKxError(U("-Informe a \"Data Repasse\"!"));

    TKxConnection* c = GetDefaultConnection();
    QList<qint64> chavesCheques;
    for (qint64 k : cheques)
        if (!chavesCheques.contains(k))
            chavesCheques << k;

    TFinRetry::Executa(c, [&] {
        TfinConexaoPadrao padrao(c);
        // The cheques, locked while they are passed on, in the order given.
        QHash<qint64, chequeterceirocpag::TCheque> lidos;
        for (const kxsql::TRow& l :
             kxsql::Select(c, QStringLiteral("SELECT PK_CHEQUETERCEIRO, NUMERO, VALOR, DATAEMISSAO, "
                                             "FK_CHEQUETERCEIROSTATUS FROM FINCHEQUETERCEIRO WHERE ") +
                                  TChequeTerceiroDAO::CondicaoChaves(QStringLiteral("PK_CHEQUETERCEIRO"),
                                                                     chavesCheques) +
                                  QStringLiteral(" WITH LOCK"))) {
            if (l[4].toInt() != 1)
                throw EKxError(U("-O cheque %1 não está mais em carteira!").arg(kxsql::Text(l[1]).trimmed()));
            chequeterceirocpag::TCheque ch;
            ch.chave = kxsql::Key(l[0]);
            ch.numero = kxsql::Text(l[1]).trimmed();
            ch.valor = fincampos::Decimal(l[2]);
            ch.emissao = l[3].toDate();
            lidos.insert(ch.chave, ch);
        }
        QList<chequeterceirocpag::TCheque> lista;
        QList<TKxDecimal> valores;
        for (qint64 k : chavesCheques) {
            if (!lidos.contains(k))
                throw EKxError(U("-Cheque de terceiro %1 não encontrado!").arg(k));
            lista << lidos.value(k);
            valores << lidos.value(k).valor;
        }

        std::vector<TEntidadeCustom::Ptr<TfinCPag>> entidades;
        QList<TKxDecimal> saldos;
        QSet<qint64> vistos;
        for (qint64 chave : titulos) {
            if (vistos.contains(chave))
                continue;
            vistos.insert(chave);
            auto titulo = TEntidadeCustom::Create<TfinCPag>();
            if (!titulo->Load(chave) || titulo->DataSet()->IsEmpty())
                continue;
            TKxDataSet* t = titulo->DataSet();
            if (fincampos::Inteiro(t, "FK_CLIFOR") != fornecedor)
                throw EKxError(U("-O título %1 não é do fornecedor informado!").arg(fincampos::Texto(t, "NUMDOCTO")));
            saldos << titulo->SaldoAPagar();
            entidades.push_back(std::move(titulo));
        }
        if (entidades.empty())
            throw EKxError(U("-Nenhum dos títulos selecionados está disponível para baixa!"));

        QSet<int> repassados;
        QSet<QPair<qint64, qint64>> links;
        const qint64 usuario = fincampos::UsuarioLogado();
        for (const TParcelaCheque& p : TChequeTerceiroHandle::Distribui(saldos, valores, liquidar)) {
            TfinCPag* titulo = entidades[size_t(p.Titulo)].get();
            const chequeterceirocpag::TCheque& cheque = lista[p.Cheque];
            TKxDataSet* t = titulo->DataSet();
            TValoresBaixaCPag pagamento;
            TChequeTerceiroHandle::PreencheLancamento(pagamento, p, t, dataRepasse, cheque.emissao, cheque.numero);
            pagamento.Usuario = usuario;
            TChequeTerceiroHandle::Liquida(t, [&] { return TBaixaCPagHandle::Baixa(titulo, pagamento); });
            TKxDataSet* b = titulo->DocBaixa()->DataSet();
            const qint64 chaveBaixa = fincampos::Inteiro(b, "PK_CPAGDOCBAIXA");
            fincrec::MergeAgora(t);
            fincrec::MergeAgora(b);

            if (!repassados.contains(p.Cheque)) {
                repassados.insert(p.Cheque);
                kxsql::Exec(c,
                            QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = 3, DATAREPASSE = "
                                           ":DATA WHERE PK_CHEQUETERCEIRO = :K"),
                            {{"DATA", dataRepasse}, {"K", cheque.chave}});
            }
            if (!links.contains({chaveBaixa, cheque.chave})) {
                links.insert({chaveBaixa, cheque.chave});
                kxsql::Exec(c,
                            QStringLiteral("INSERT INTO FINCPAGCHEQUETERCEIROLINK (PK_CPAGCHEQUETERCEIROLINK, "
                                           "FK_CPAGDOCBAIXA, FK_CHEQUETERCEIRO) VALUES (:K, :B, :C)"),
                            {{"K", c->NextID(QStringLiteral("FINCPAGCHEQUETERCEIROLINK"), false)},
                             {"B", chaveBaixa},
                             {"C", cheque.chave}});
            }
        }
    });
}
