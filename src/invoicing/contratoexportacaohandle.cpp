#include "contratoexportacaohandle.h"

#include "contratoexportacaodao.h"
#include "notasaidaintegdao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxnumberutils.h"
#include "kxsql.h"
#include "kxvalues.h"

#include <QDateTime>

#include <libxml/xmlwriter.h>

namespace contratoexportacaohandle {

struct TTipo {
    int Numero;
    const char* Nome;
};

// The kinds of record the outside order system takes.
constexpr TTipo kTipos[] = {{20, "NotaVenda"}, {30, "Clientes"}, {40, "MateriaPrima"},
                            {50, "Produto"},   {60, "Empresa"},  {70, "TipoMateriaPrima"}};

constexpr int kNotaVenda = 20;
constexpr int kMateriaPrima = 40;
constexpr int kProduto = 50;

// A product's "Valor" is its price for client 0; a caller that has none
// at hand leaves it blank and it is read here.
void PrecoDoProduto(const QStringList& nomes, QStringList& valores)
{
    const int codigo = nomes.indexOf(QStringLiteral("Codigo"));
    const int valor = nomes.indexOf(QStringLiteral("Valor"));
    if (codigo < 0 || valor < 0 || valor >= valores.size() || !valores.at(valor).trimmed().isEmpty())
        return;
    valores[valor] = KxFloatToStr(TContratoExportacaoHandle::GetPrecoCliente(valores.value(codigo).trimmed(), 0));
}

QVector<kxsql::TRow> Seleciona(const TSqlComando& comando)
{
    return kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
}

// A value read from the database as the document writes it: numbers in the
// program's format (decimal comma).
QString Texto(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.canConvert<TKxDecimal>() && valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return KxFloatToStr(valor.value<TKxDecimal>().ToDouble());
    if (valor.metaType().id() == QMetaType::Double)
        return KxFloatToStr(valor.toDouble());
    return valor.toString().trimmed();
}

void Verifica(int resultado)
{
    if (resultado < 0)
        throw EKxError(QString::fromUtf8("Erro ao montar o documento XML da exportação."));
}

struct TEscritor {
    xmlBufferPtr Buffer = xmlBufferCreate();
    xmlTextWriterPtr Writer = Buffer ? xmlNewTextWriterMemory(Buffer, 0) : nullptr;
    ~TEscritor()
    {
        if (Writer)
            xmlFreeTextWriter(Writer);
        if (Buffer)
            xmlBufferFree(Buffer);
    }
};

void Posta(int tipo, const QByteArray& documento)
{
    std::unique_ptr<TKxConnection> conexao = TNotaSaidaIntegDAO::AbreConexao();
    kxsql::Exec(conexao.get(), TNotaSaidaIntegDAO::SqlInsereXML(),
                {{QStringLiteral("AGORA"), QDateTime::currentDateTime()},
                 {QStringLiteral("CONTRATO"), tipo},
                 {QStringLiteral("XML"), QString::fromUtf8(documento)}});
}

} // namespace contratoexportacaohandle

using namespace contratoexportacaohandle;

const QString TContratoExportacaoHandle::MsgIndisponivel =
    QString::fromUtf8("-Exportação para o sistema externo não disponível nesta instalação.");

bool TContratoExportacaoHandle::TipoAtivo(int tipo)
{
    return !Seleciona(TContratoExportacaoDAO::SqlExportacaoAtiva(tipo)).isEmpty();
}

QByteArray TContratoExportacaoHandle::MontaDocumento(const QString& raiz, const QStringList& nomes,
                                                     const QStringList& valores)
{
    if (nomes.size() != valores.size())
        throw EKxError(QString::fromUtf8("-Os nomes e os valores do documento não correspondem."));
    TEscritor escritor;
    if (!escritor.Writer)
        throw EKxError(QString::fromUtf8("Erro ao montar o documento XML da exportação."));
    Verifica(xmlTextWriterSetIndent(escritor.Writer, 1));
    Verifica(xmlTextWriterSetIndentString(escritor.Writer, BAD_CAST "  "));
    Verifica(xmlTextWriterStartDocument(escritor.Writer, "1.0", "UTF-8", "no"));
    Verifica(xmlTextWriterStartElement(escritor.Writer, BAD_CAST raiz.toUtf8().constData()));
    for (int i = 0; i < nomes.size(); ++i) {
        Verifica(xmlTextWriterStartElement(escritor.Writer, BAD_CAST nomes.at(i).toUtf8().constData()));
        Verifica(xmlTextWriterWriteAttribute(escritor.Writer, BAD_CAST "value",
                                             BAD_CAST valores.at(i).toUtf8().constData()));
        Verifica(xmlTextWriterEndElement(escritor.Writer));
    }
    Verifica(xmlTextWriterEndElement(escritor.Writer));
    Verifica(xmlTextWriterEndDocument(escritor.Writer));
    xmlFreeTextWriter(escritor.Writer);
    escritor.Writer = nullptr;
    return QByteArray(reinterpret_cast<const char*>(xmlBufferContent(escritor.Buffer)), xmlBufferLength(escritor.Buffer));
}

QStringList TContratoExportacaoHandle::TraduzNotaVenda(const QStringList& nomes, const QStringList& valores)
{
    QStringList traduzidos = valores;
    for (int i = 0; i < nomes.size() && i < valores.size(); ++i) {
        if (nomes.at(i).compare(QLatin1String("codcli"), Qt::CaseInsensitive) != 0)
            continue;
        bool numero = false;
        const qint64 chave = valores.at(i).trimmed().toLongLong(&numero);
        if (!numero)
            continue;
        const QVector<kxsql::TRow> linhas = Seleciona(TContratoExportacaoDAO::SqlReferenciaCliFor(chave));
        if (!linhas.isEmpty())
            traduzidos[i] = kxsql::Text(linhas.first().value(0)).trimmed();
    }
    return traduzidos;
}

void TContratoExportacaoHandle::ExportaRegistro(const QString& raiz, const QStringList& nomes,
                                                const QStringList& valores, int tipo)
{
    if (!TipoAtivo(tipo))
        return;
    if (!TNotaSaidaIntegDAO::Configurada())
        throw EKxError(MsgIndisponivel);
    QStringList documentoValores = tipo == kNotaVenda ? TraduzNotaVenda(nomes, valores) : valores;
    if (tipo == kProduto)
        PrecoDoProduto(nomes, documentoValores);
    Posta(tipo, MontaDocumento(raiz, nomes, documentoValores));
}

void TContratoExportacaoHandle::ExportaMateriaPrima(TKxDataSet* arvore)
{
    if (!arvore || !arvore->Active() || !TipoAtivo(kMateriaPrima))
        return;
    if (!TNotaSaidaIntegDAO::Configurada())
        throw EKxError(MsgIndisponivel);
    const QStringList nomes{QStringLiteral("codigoProduto"), QStringLiteral("codigo"),      QStringLiteral("descricao"),
                            QStringLiteral("descricaoReduzida"), QStringLiteral("quantidade"), QStringLiteral("pesoLiquido"),
                            QStringLiteral("pesoBruto")};
    QVector<QByteArray> documentos;
    const TKxBookmark atual = arvore->GetBookmark();
    try {
        for (arvore->First(); !arvore->Eof(); arvore->Next()) {
            const QString pai = arvore->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
            const QString filho = arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed();
            TKxField* quantidade = arvore->FieldByName(QStringLiteral("QUANTIDADE"));
            const QString textoQuantidade =
                quantidade->IsNull() ? QString() : KxFloatToStr(quantidade->AsFloat());
            for (const kxsql::TRow& produto : Seleciona(TContratoExportacaoDAO::SqlProduto(filho)))
                documentos << MontaDocumento(QStringLiteral("MateriaPrima"), nomes,
                                             {pai, filho, Texto(produto.value(0)), Texto(produto.value(1)),
                                              textoQuantidade, Texto(produto.value(2)), Texto(produto.value(3))});
        }
    } catch (...) {
        if (arvore->BookmarkValid(atual))
            arvore->GotoBookmark(atual);
        throw;
    }
    if (arvore->BookmarkValid(atual))
        arvore->GotoBookmark(atual);
    if (documentos.isEmpty())
        return;
    std::unique_ptr<TKxConnection> conexao = TNotaSaidaIntegDAO::AbreConexao();
    // All the tree's documents or none.
    kxsql::Grava(conexao.get(), [&] {
        for (const QByteArray& documento : documentos)
            kxsql::Exec(conexao.get(), TNotaSaidaIntegDAO::SqlInsereXML(),
                        {{QStringLiteral("AGORA"), QDateTime::currentDateTime()},
                         {QStringLiteral("CONTRATO"), kMateriaPrima},
                         {QStringLiteral("XML"), QString::fromUtf8(documento)}});
    });
}

double TContratoExportacaoHandle::GetPrecoCliente(const QString& produto, qint64 cliente)
{
    const QVector<kxsql::TRow> linhas = Seleciona(TContratoExportacaoDAO::SqlPrecoCliente(produto, cliente));
    if (linhas.isEmpty() || linhas.first().value(0).isNull())
        return 0;
    return linhas.first().value(0).toDouble();
}

QString TContratoExportacaoHandle::NomeTipo(int tipo)
{
    for (const auto& item : kTipos)
        if (item.Numero == tipo)
            return QString::fromLatin1(item.Nome);
    return {};
}

std::unique_ptr<TKxDataSet> TContratoExportacaoHandle::GetExportacoes()
{
    auto lista = TContratoExportacaoDAO::SqlExportacoes().CriaQuery();
    lista->Open();
    return lista;
}

void TContratoExportacaoHandle::Ativa(int tipo)
{
    const TSqlComando comando = TContratoExportacaoDAO::SqlAtivaExportacao(tipo, true);
    kxsql::Exec(GetDefaultConnection(), comando.Sql, comando.Params);
}

void TContratoExportacaoHandle::Desativa(int tipo)
{
    const TSqlComando comando = TContratoExportacaoDAO::SqlAtivaExportacao(tipo, false);
    kxsql::Exec(GetDefaultConnection(), comando.Sql, comando.Params);
}

void TContratoExportacaoHandle::GravaContratos(const QVector<TEstado>& estados)
{
    kxsql::Grava(GetDefaultConnection(), [&] {
        for (const TEstado& estado : estados) {
            if (estado.Ativo)
                Ativa(estado.Tipo);
            else
                Desativa(estado.Tipo);
        }
    });
}
