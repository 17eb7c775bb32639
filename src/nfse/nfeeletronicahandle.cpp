/*
 * Builds a positional RPS text file of service notes and records each note that was sent.
 * CarregaNotas fills the caller's Notas buffer from a note query, one row per item. It reloads the
 * item set each time the key of number, series and service code changes, then ValidaNotas writes
 * an error text into every row of a note that fails a check. GeraArquivoRPS must follow
 * CarregaNotas. Inside one database transaction it builds the layout; GravaArquivo then writes a
 * header, one detail record per group of rows sharing that key (its text built by Discriminacao)
 * and a trailer, and GravaNotaEletronica records each note. Sums are kept in whole ten-thousandths
 * so that many small amounts add up without drift.
 */
#include "nfeeletronicahandle.h"

#include "nfeeletronicabufferhandle.h"
#include "nfeeletronicadao.h"
#include "nfeeletronicalayout.h"

#include "empresa.h"
#include "erpinfo.h"
#include "impressaonotafiscalhandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxrounding.h"
#include "kxtextutils.h"
#include "notaeletronica.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

// Both texts are matched as well as shown. GravaArquivo still writes a row whose whole error is
// MsgInscricaoInvalida or that contains MsgRpsCancelada, and GravaNotaEletronica records a row
// whose trimmed error equals MsgInscricaoInvalida, so changing either text changes which notes go
// out.
const QString TNFEEletronicaHandle::MsgInscricaoInvalida = QStringLiteral("Inscrição municipal e estadual inválidas");
const QString TNFEEletronicaHandle::MsgRpsCancelada = QStringLiteral("RPS cancelada");

namespace {

// Used twice: line breaks inside an item description become '|' separators, and one CRLF sets the
// approximate-taxes sentence apart at the end of the description.
const QString kCrLf = QStringLiteral("\r\n");

// Field readers for the row the dataset cursor is on; each call looks the name up again with
// FieldByName, passing it as a Latin-1 C string.
QString Texto(const TKxClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString();
}

double Valor(const TKxClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsFloat();
}

int Inteiro(const TKxClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsInteger();
}

// Amounts go to the file in whole cents, rates in hundredths of a percent; the
// values have two (or four) decimals, so the nearest whole is the exact one.
qint64 Centesimos(double valor)
{
    // Rounding to ten-thousandths first absorbs binary noise before the cents step: 150.25 gives
    // 1502500 and then 15025, and a rate of 2.5 gives 250.
    return std::llround(std::round(valor * 10000.0) / 100.0);
}

// Currency arithmetic: ten-thousandths.
qint64 Moeda(double valor)
{
    // Every sum in this file is kept in these units and divided by 10000 only at the end, so 0.1 +
    // 0.2 adds as 1000 + 2000 = 3000 and comes back as exactly 0.3.
    return std::llround(valor * 10000.0);
}

// Registrations and tax numbers go to number columns as their digits, so a
// CPF stored as "123.456.789-01" is not read as 0.
qint64 Digitos(const QString& texto)
{
    const QString d = OnlyDigits(texto);
    // At most 18 digits are kept, so the value always fits a qint64; text without any digit, an
    // empty one included, gives 0.
    return d.isEmpty() ? 0 : d.left(18).toLongLong();
}

QString Corta(const QString& texto, int tamanho)
{
    // Cuts to the width of the target column; shorter text is returned unchanged.
    return texto.left(tamanho);
}

QString MascaraValor()
{
    return ValueMask();
}

QString FormataValor(double valor)
{
    // Formats with the mask from ValueMask(); it is used for the ISS, INSS, PIS, COFINS and CSLL
    // amounts in the description.
    return FormatByMask(MascaraValor(), valor);
}

// --- address types

enum TForma { fmComoEsta, fmSemPontos, fmPontosBrancos, fmComoEstaAparado };

// One address-type rule: the prefix to test, how the address is reshaped before the test, the type
// written to the TPEND column, and the text cut out of the address for ENDER.
struct TRegraEndereco {
    const char16_t* prefixo;
    TForma forma;
    const char16_t* tipo;
    const char16_t* remove;  // nullptr: nothing
};

// In the order they are tried; the last rule that matches decides.
const TRegraEndereco kRegras[] = {
    {u"RUA", fmComoEsta, u"Rua", u"RUA"},
    {u"R ", fmSemPontos, u"Rua", nullptr},
    {u"R ", fmPontosBrancos, u"Rua", u"R "},
    {u"AVEN", fmComoEsta, u"AV", u"AVEN"},
    {u"AV ", fmSemPontos, u"AV", u"AV"},
    {u"AV", fmSemPontos, u"AV", u"AV"},
    {u"ALAMEDA", fmComoEsta, u"Alameda", u"ALAMEDA"},
    {u"ALAM ", fmSemPontos, u"Alameda", u"ALAM "},
    {u"ALAMED ", fmSemPontos, u"Alameda", u"ALAMED "},
    {u"AL ", fmSemPontos, u"Alameda", u"AL "},
    {u"ÁREA", fmComoEsta, u"Área", u"ÁREA"},
    {u"AREA", fmComoEsta, u"Área", u"AREA"},
    {u"CAMPO", fmComoEsta, u"Campo", u"CAMPO"},
    {u"CHÁCARA", fmComoEsta, u"Chácara", u"CHÁCARA"},
    {u"CHACARA", fmComoEsta, u"Chácara", u"CHACARA"},
    {u"COLÔNIA", fmComoEsta, u"Colônia", u"COLÔNIA"},
    {u"COLONIA", fmComoEsta, u"Colônia", u"COLONIA"},
    {u"CONDOMÍNIO", fmComoEsta, u"Condomínio", u"CONDOMÍNIO"},
    {u"CONDOMINIO", fmComoEsta, u"Condomínio", u"CONDOMINIO"},
    {u"COND ", fmSemPontos, u"Condomínio", u"COND "},
    {u"CONJUNTO", fmComoEsta, u"Conjunto", u"CONJUNTO"},
    {u"CONJ ", fmSemPontos, u"Conjunto", u"CONJ "},
    {u"DISTRITO", fmComoEsta, u"Distrito", u"DISTRITO"},
    {u"DIST ", fmSemPontos, u"Distrito", u"DIST "},
    {u"DISTR ", fmSemPontos, u"Distrito", u"DISTR "},
    {u"ESPLANADA", fmComoEsta, u"Espl", u"ESPLANADA"},
    {u"ESP ", fmSemPontos, u"Espl", u"ESP "},
    {u"ESTAÇÃO", fmComoEsta, u"Est", u"ESTAÇÃO"},
    {u"ESTACAO", fmComoEsta, u"Est", u"ESTACAO"},
    {u"ESTRADA", fmComoEsta, u"Estrada", u"ESTRADA"},
    {u"EST ", fmPontosBrancos, u"Estrada", u"EST "},
    {u"ESTR ", fmSemPontos, u"Estrada", u"ESTR "},
    {u"FAVELA", fmComoEsta, u"Fav", u"FAVELA"},
    {u"FAV ", fmSemPontos, u"Fav", u"FAV"},
    {u"FAZENDA", fmComoEstaAparado, u"Faz", u"FAZENDA"},
    {u"FAZ", fmSemPontos, u"Faz", u"FAZ"},
    {u"FAZ ", fmPontosBrancos, u"Faz", u"FAZ "},
    {u"FEIRA", fmComoEsta, u"Feira", nullptr},
    {u"JARDIM", fmComoEsta, u"Jardim", u"JARDIM"},
    {u"JARD ", fmSemPontos, u"Jardim", u"JARD "},
    {u"J ", fmSemPontos, u"Jardim", u"J "},
    {u"JD ", fmSemPontos, u"Jardim", u"JD "},
    {u"LADEIRA", fmComoEsta, u"Ladeira", u"LADEIRA"},
    {u"LAD ", fmSemPontos, u"Ladeira", u"LAD "},
    {u"LD ", fmSemPontos, u"Ladeira", u"LD "},
    {u"LAGO", fmComoEsta, u"Lago", u"LAGO"},
    {u"LAGOA", fmComoEsta, u"Lagoa", u"LAGOA"},
    {u"LARGO", fmComoEsta, u"Largo", u"LARGO"},
    {u"LOTEAMENTO", fmComoEsta, u"Loteamento", u"LOTEAMENTO"},
    {u"LOT ", fmSemPontos, u"Loteamento", u"LOT "},
    {u"MORRO", fmComoEsta, u"Morro", u"MORRO"},
    {u"MOR ", fmSemPontos, u"Morro", u"MOR "},
    {u"NÚCLEO", fmComoEsta, u"Núcleo", u"NÚCLEO"},
    {u"NUCLEO", fmComoEsta, u"Núcleo", u"NUCLEO"},
    {u"NUC ", fmSemPontos, u"Núcleo", u"NUC "},
    {u"PARQUE", fmComoEsta, u"Parque", u"PARQUE"},
    {u"PARQ ", fmSemPontos, u"Parque", u"PARQ "},
    {u"PQ ", fmSemPontos, u"Parque", u"PQ "},
    {u"PASSARELA", fmComoEsta, u"Passarela", u"PASSARELA"},
    {u"PÁTIO", fmComoEsta, u"Pátio", nullptr},
    {u"PATIO", fmComoEsta, u"Pátio", nullptr},
    {u"PAT ", fmSemPontos, u"Pátio", nullptr},
    {u"PRAÇA", fmComoEsta, u"Praça", u"PRAÇA"},
    {u"PRACA", fmComoEsta, u"Praça", u"PRACA"},
    {u"PCA", fmComoEsta, u"Praça", u"PCA"},
    {u"PÇA", fmComoEsta, u"Praça", u"PÇA"},
    {u"PC ", fmSemPontos, u"Praça", u"PC "},
    {u"QUADRA", fmComoEsta, u"Quadra", u"QUADRA"},
    {u"QUAD ", fmSemPontos, u"Quadra", u"QUAD "},
    {u"QD ", fmSemPontos, u"Quadra", u"QD "},
    {u"RECANTO", fmComoEsta, u"Recanto", nullptr},
    {u"REC ", fmSemPontos, u"Recanto", u"REC "},
    {u"RESIDENCIAL", fmComoEsta, u"Residencial", u"RESIDENCIAL"},
    {u"RESID ", fmSemPontos, u"Residencial", u"RESID "},
    {u"RODOVIA", fmComoEsta, u"Rodovia", u"RODOVIA"},
    {u"ROD ", fmPontosBrancos, u"Rodovia", nullptr},
    {u"SETOR", fmComoEsta, u"Setor", nullptr},
    {u"SET ", fmSemPontos, u"Setor", nullptr},
    {u"SÍTIO", fmComoEsta, u"Sítio", nullptr},
    {u"SITIO", fmComoEsta, u"Sítio", nullptr},
    {u"SIT ", fmSemPontos, u"Sítio", nullptr},
    {u"TRAVESSA", fmComoEsta, u"Travessa", nullptr},
    {u"TRAV ", fmSemPontos, u"Travessa", nullptr},
    {u"TRECHO", fmComoEsta, u"Trecho", nullptr},
    {u"TREVO", fmComoEsta, u"Trevo", nullptr},
    {u"VALE", fmComoEsta, u"Vale", nullptr},
    {u"VEREDA", fmComoEsta, u"Vereda", nullptr},
    {u"VIA", fmComoEsta, u"Via", nullptr},
    {u"VIADUTO", fmComoEsta, u"Viaduto", nullptr},
    {u"VIAD ", fmSemPontos, u"Viaduto", nullptr},
    {u"VIELA", fmComoEsta, u"Viela", nullptr},
    {u"VILA", fmComoEsta, u"Vila", nullptr},
    {u"VL ", fmSemPontos, u"Vila", nullptr},
};

// Only a-z are upper-cased: an accented prefix matches only the same
// accented capital.
QString MaiusculasAscii(QString texto)
{
    // The string is taken by value, so the loop changes a copy and the caller's text stays as it
    // was.
    for (QChar& c : texto) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return texto;
}

bool Casa(const TRegraEndereco& regra, const QString& endereco)
{
    // Reshapes the whole address by the rule's form, then compares only its first prefix-length
    // characters, upper-cased in ASCII, with the prefix. fmSemPontos drops every dot, so "AV.
    // BRASIL" becomes "AV BRASIL" and matches "AV ". fmPontosBrancos turns dots into blanks, and
    // fmComoEstaAparado takes the prefix-length head and trims it.
    const QString prefixo = QString::fromUtf16(regra.prefixo);
    QString forma;
    switch (regra.forma) {
    case fmComoEsta: forma = endereco; break;
    case fmSemPontos: forma = QString(endereco).remove(QLatin1Char('.')); break;
    case fmPontosBrancos: forma = QString(endereco).replace(QLatin1Char('.'), QLatin1Char(' ')); break;
    case fmComoEstaAparado: forma = endereco.left(prefixo.size()).trimmed(); break;
    }
    // An address shorter than the prefix, an empty one included, never matches; under
    // fmComoEstaAparado a head that lost blanks in trimming also ends here.
    if (forma.size() < prefixo.size())
        return false;
    return MaiusculasAscii(forma.left(prefixo.size())) == prefixo;
}

} // namespace

QString TNFEEletronicaHandle::TipoEndereco(const QString& endereco)
{
    // Every rule is tried and each match overwrites the type, so the later rule wins. "LAGOA AZUL"
    // matches "LAGO" (Lago) and then "LAGOA", giving Lagoa, and "VIADUTO X" ends as Viaduto, not
    // Via. With no match the type is empty.
    QString tipo;
    for (const TRegraEndereco& regra : kRegras) {
        if (Casa(regra, endereco))
            tipo = QString::fromUtf16(regra.tipo);
    }
    return tipo;
}

QString TNFEEletronicaHandle::EnderecoSemTipo(const QString& endereco)
{
    // Rules with no removal text are skipped. Each other match starts again from the original
    // address, so only the last such match counts: "LAGOA AZUL" becomes "A AZUL" under "LAGO",
    // then " AZUL" under "LAGOA", and is returned trimmed as "AZUL".
    QString resultado = endereco;
    for (const TRegraEndereco& regra : kRegras) {
        if (!regra.remove || !Casa(regra, endereco))
            continue;
        resultado = endereco;
        // The removal text is searched anywhere in the address, ignoring case, and only its first
        // occurrence is cut; when it is not found the address stays whole. Its length is counted
        // in UTF-16 units, which match QString indexes.
        const qsizetype at = resultado.indexOf(QString::fromUtf16(regra.remove), 0, Qt::CaseInsensitive);
        if (at >= 0)
            resultado.remove(at, qsizetype(std::char_traits<char16_t>::length(regra.remove)));
    }
    return resultado.trimmed();
}

// --- the handle

TNFEEletronicaHandle::TNFEEletronicaHandle()
    : m_notasQuery(std::make_unique<TKxDataSet>()),
      m_itens(std::make_unique<TKxDataSet>()),
      m_mensagens(std::make_unique<TKxDataSet>()),
      m_seuPedido(std::make_unique<TKxDataSet>()),
      m_codigosServico(std::make_unique<TKxDataSet>()),
      m_titulos(std::make_unique<TKxDataSet>()),
      m_buffer(std::make_unique<TNFEEletronicaBufferHandle>())
{
    m_notasQuery->SetRefreshCache(false);
    m_itens->SetRefreshCache(false);
}

TNFEEletronicaHandle::~TNFEEletronicaHandle() = default;

void TNFEEletronicaHandle::CarregaCodigosServico()
{
    // Loads the company's product and CFOP to service-code rows once per CarregaNotas;
    // CodigoServicoProduto only searches this open dataset.
    TNFEEletronicaDAO::SqlCodigoServicoProduto(Empresa).AplicaEm(m_codigosServico.get());
    m_codigosServico->Open();
}

QString TNFEEletronicaHandle::CodigoServicoProduto(const QString& produto, const QString& cfop,
                                                   const QString& padrao) const
{
    // Makes two linear passes: first for a row with both the product and the CFOP, then for the
    // first row with the product alone. With rows (P, X, 01) and (P, Y, 02), CFOP Y gives 02 and
    // CFOP Z gives 01. A closed dataset, no row or a blank code returns the caller's default. The
    // search moves the cursor of m_codigosServico.
    TKxDataSet* ds = m_codigosServico.get();
    QString codigo;
    bool achou = false;
    if (ds->Active()) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (Texto(ds, "FK_PRODUTO") != produto)
                continue;
            if (Texto(ds, "FK_CFOP") == cfop) {
                codigo = Texto(ds, "FK_CODSRV");
                achou = true;
                break;
            }
        }
        if (!achou) {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                if (Texto(ds, "FK_PRODUTO") == produto) {
                    codigo = Texto(ds, "FK_CODSRV");
                    break;
                }
            }
        }
    }
    return codigo.trimmed().isEmpty() ? padrao : codigo;
}

double TNFEEletronicaHandle::TotalLiquidoNota() const
{
    TKxDataSet* q = m_notasQuery.get();
    // Sums TOTALLIQUIDO from the current query row forward while the number, series and
    // service-code key stays the same. This covers the whole group only because CarregaNotas calls
    // it on the group's first row and the query is indexed on those three fields, which keeps a
    // group's rows adjacent. The record number is put back afterwards so the caller's loop is not
    // disturbed.
    const int posicao = q->RecNo();
    const auto chave = [q] { return Texto(q, "NUMERO") + Texto(q, "FK_SERIENOTA") + Texto(q, "FK_CODIGOSERVICO"); };
    const QString nota = chave();
    qint64 total = 0;
    while (!q->Eof() && chave() == nota) {
        total += Moeda(Valor(q, "TOTALLIQUIDO"));
        q->Next();
    }
    q->SetRecNo(posicao);
    return double(total) / 10000.0;
}

void TNFEEletronicaHandle::CarregaNotas()
{
    // Notas is a buffer supplied by the caller; without it nothing can be filled.
    if (!Notas)
        throw EKxError(QStringLiteral("O buffer de notas não foi informado."));
    TKxDataSet* q = m_notasQuery.get();
    // The query is closed before the new SQL is applied, so the company, series and date range
    // take effect. Its index keeps rows of one number, series and service code adjacent, and both
    // the grouping below and TotalLiquidoNota depend on that.
    q->Close();
    TNFEEletronicaDAO::SqlNotasRPS(Empresa, Serie, DataInicial, DataFinal).AplicaEm(q);
    q->SetIndexFields(QStringLiteral("numero,fk_SerieNota,fk_codigoservico"));
    q->Open();
    CarregaCodigosServico();
    TNFEEletronicaDAO::SqlMensagensNota().AplicaEm(m_mensagens.get());
    m_mensagens->Open();
    // Reset here and set only when some note yields items; GeraArquivoRPS does nothing while it is
    // false.
    m_itensCarregados = false;

    if (!Notas->Active())
        Notas->Open();
    QString anterior;
    double totalLiquido = 0;
    TImpressaoNotaFiscalHandle::SetFeedFiscalPrint(false);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString chave = Texto(q, "NUMERO") + Texto(q, "FK_SERIENOTA") + Texto(q, "FK_CODIGOSERVICO");
        // At each new key the note's items are fetched by its PK_PEDIDONOTA and the group's net
        // total is computed once; every row of the group then stores that same total in
        // TotalLiquido.
        if (chave != anterior) {
            anterior = chave;
            m_itens->Close();
            TNFEEletronicaDAO::SqlItensNota(Empresa, Inteiro(q, "PK_PEDIDONOTA"), DataInicial, DataFinal)
                .AplicaEm(m_itens.get());
            m_itens->SetIndexFields(QStringLiteral("PKItem,produto"));
            m_itens->Open();
            // Stays true once any note had items, so a later empty item set does not clear it.
            m_itensCarregados = m_itensCarregados || !m_itens->IsEmpty();
            TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("ITENS"), m_itens.get());
            totalLiquido = TotalLiquidoNota();
        }
        // A query row whose PKITEM is not among the loaded items adds no row to Notas. A found row
        // leaves m_itens on that item for the CFOP, ISS, INSS, description, unit price and
        // quantity read below.
        if (!m_itens->Locate(QStringLiteral("PKItem"), q->FieldByName(QStringLiteral("PKITEM"))->Value()))
            continue;
        Notas->Append();
        // copia cuts the text to the given width, and a width of 0 or less copies it whole; numero
        // copies a floating value as it is.
        const auto copia = [this, q](const char* destino, const char* origem, int tamanho) {
            const QString valor = Texto(q, origem);
            Notas->FieldByName(QString::fromLatin1(destino))->SetAsString(tamanho > 0 ? Corta(valor, tamanho) : valor);
        };
        const auto numero = [this, q](const char* destino, const char* origem) {
            Notas->FieldByName(QString::fromLatin1(destino))->SetAsFloat(Valor(q, origem));
        };
        // The note number is stored as its digits, so "000123" becomes 123.
        Notas->FieldByName(QStringLiteral("numero"))->SetAsInteger(Digitos(Texto(q, "NUMERO")));
        copia("fk_SerieNota", "FK_SERIENOTA", 5);
        Notas->FieldByName(QStringLiteral("DataEmissao"))->SetValue(q->FieldByName(QStringLiteral("DATAEMISSAO"))->Value());
        copia("tipopessoa", "TIPOPESSOA", 1);
        copia("Cpf", "CPF", 18);
        copia("CCM", "CCM", 18);
        copia("ie", "IE", 18);
        copia("nome", "NOME", 75);
        copia("endereco", "ENDERECO", 50);
        copia("num", "NUM", 10);
        copia("complemento", "COMPLEMENTO", 30);
        copia("bairro", "BAIRRO", 30);
        copia("municipio", "MUNICIPIO", 50);
        copia("fk_uf", "FK_UF", 2);
        copia("email", "EMAIL", 75);
        copia("endereco1", "ENDERECO1", 50);
        copia("num1", "NUM1", 10);
        copia("complemento1", "COMPLEMENTO1", 30);
        copia("bairro1", "BAIRRO1", 30);
        copia("municipio1", "MUNICIPIO1", 50);
        copia("fk_uf1", "FK_UF1", 2);
        numero("vlrissretido", "VLRISSRETIDO");
        Notas->FieldByName(QStringLiteral("pk_pedidonota"))->SetAsInteger(Inteiro(q, "PK_PEDIDONOTA"));
        Notas->FieldByName(QStringLiteral("fk_notaSaidaStatus"))->SetAsInteger(Inteiro(q, "FK_NOTASAIDASTATUS"));
        copia("notaconjugada", "NOTACONJUGADA", 1);
        copia("pk_produto", "PK_PRODUTO", 30);
        numero("VLRCOFINS", "VLRCOFINS");
        numero("VLRPIS", "VLRPIS");
        numero("VLRCSLL", "VLRCSLL");
        numero("VLRISSRETIDOITEM", "VLRISSRETIDOITEM");
        numero("aliqiss", "ALIQISS");
        numero("TotalServico", "TOTALSERVICO");
        Notas->FieldByName(QStringLiteral("TotalLiquido"))->SetAsFloat(totalLiquido);
        // The service code is looked up from the product and the item's CFOP, with the query's own
        // code as the default, and cut to 15 characters; it can differ from the code in the
        // grouping key.
        Notas->FieldByName(QStringLiteral("fk_codigoservico"))
            ->SetAsString(Corta(CodigoServicoProduto(Texto(q, "PK_PRODUTO"), Texto(m_itens.get(), "CFOP"),
                                                     Texto(q, "FK_CODIGOSERVICO")),
                                15));
        Notas->FieldByName(QStringLiteral("VLRISS"))->SetAsFloat(Valor(m_itens.get(), "VALOR_ISS"));
        Notas->FieldByName(QStringLiteral("VLRINSS"))->SetAsFloat(Valor(m_itens.get(), "VALOR_INSS"));
        Notas->FieldByName(QStringLiteral("descricao"))->SetAsString(Corta(Texto(m_itens.get(), "DESCRICAO"), 3500));
        Notas->FieldByName(QStringLiteral("vlrunitario"))->SetAsFloat(Valor(m_itens.get(), "VLR_UNIT_LIQ"));
        // The quantity is stored as the nearest whole number: 2.6 becomes 3.
        Notas->FieldByName(QStringLiteral("quantidade"))
            ->SetAsInteger(int(std::llround(Valor(m_itens.get(), "QUANTIDADE"))));
        // A postal code is read as its digits, so a dotted one does not stop the load.
        Notas->FieldByName(QStringLiteral("cep"))->SetAsInteger(Digitos(Texto(q, "CEP")));
        const double irAcumulado = Valor(q, "VLRIR");
        // VLRIR1 is used only when VLRIR is exactly zero.
        Notas->FieldByName(QStringLiteral("VLRIR"))->SetAsFloat(irAcumulado != 0 ? irAcumulado : Valor(q, "VLRIR1"));
        const double nbs = Valor(q, "ALIQNBS");
        // The approximate tax rate is the NBS rate plus the federal rate when ORIG is "0", and
        // plus the import rate otherwise: NBS 4.2 with federal 13.45 gives 17.65.
        Notas->FieldByName(QStringLiteral("AliqTributos"))
            ->SetAsFloat(Texto(q, "ORIG").trimmed() == QStringLiteral("0") ? nbs + Valor(q, "ALIQIPBTAXFED")
                                                                            : nbs + Valor(q, "ALIQIPBTAXIMPORT"));
        Notas->Post();
    }
    // Validation runs only when the query returned rows and ends by rewinding Notas; the First
    // below leaves the caller on the first row either way.
    if (!q->IsEmpty())
        ValidaNotas();
    Notas->First();
}

int TNFEEletronicaHandle::QtdRPSTransmitido(double numero, const QString& serie) const
{
    const QVariant qtd = TNFEEletronicaDAO::SqlQtdRPSTransmitido(Empresa, numero, serie).PrimeiroValor();
    // No result yields 0, which ValidaNotas reads as never transmitted.
    return qtd.isValid() ? qtd.toInt() : 0;
}

bool TNFEEletronicaHandle::CodigoServicoUnico() const
{
    // Scans from the current row forward over rows of the same number and series, ignoring blank
    // codes, and counts each change of code; a second run makes the result false. For codes A, A,
    // B, A counts 1 and B counts 2, so the result is false. The key here has no service code, so a
    // note that CarregaNotas split into several groups is caught. The cursor is restored.
    const int posicao = Notas->RecNo();
    const QString nota = Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota");
    QString anterior;
    int diferentes = 0;
    bool unico = true;
    for (; !Notas->Eof() && Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota") == nota; Notas->Next()) {
        const QString codigo = Texto(Notas, "fk_codigoservico").trimmed();
        if (codigo.isEmpty())
            continue;
        if (codigo != anterior && ++diferentes > 1) {
            unico = false;
            break;
        }
        anterior = codigo;
    }
    Notas->SetRecNo(posicao);
    return unico;
}

void TNFEEletronicaHandle::ValidaNotas()
{
    // Builds an error text for the current row from several checks. If any check fails, the text
    // is written to every row of that note; otherwise the cursor moves one row on.
    Notas->First();
    while (!Notas->Eof()) {
        QString t;
        const QString codigo = Texto(Notas, "fk_codigoservico").trimmed();
        const int status = Inteiro(Notas, "fk_notaSaidaStatus");
        // A blank code triggers this text and also "Item com código de serviço inválido" further
        // down, so such a row carries both.
        if (codigo.isEmpty())
            t = QStringLiteral("Código de serviço não preenchido");
        // A number and series already transmitted is an error, except for status 4 rows, which
        // GravaArquivo writes with SIT "C".
        if (QtdRPSTransmitido(Valor(Notas, "numero"), Texto(Notas, "fk_SerieNota")) > 0 && status != 4) {
            if (!t.trimmed().isEmpty())
                t += QStringLiteral(" , ");
            t += QStringLiteral("RPS Já enviada");
        }
        // A missing municipal registration together with a missing state registration gives
        // MsgInscricaoInvalida; this alone does not keep the row out of the file.
        if (Texto(Notas, "CCM").trimmed().isEmpty() && Texto(Notas, "ie").trimmed().isEmpty()
            && !t.contains(MsgInscricaoInvalida)) {
            if (!t.trimmed().isEmpty())
                t += QStringLiteral(" , ");
            t += MsgInscricaoInvalida;
        }
        // Status 4 always adds MsgRpsCancelada, and GravaArquivo accepts that text as a reason to
        // still write the row.
        if (!t.contains(MsgRpsCancelada) && status == 4) {
            if (!t.trimmed().isEmpty())
                t += QStringLiteral(",");
            t += MsgRpsCancelada;
        }
        // Only rows with a code are checked for a second code in the note; CodigoServicoUnico
        // restores the cursor, so the row read here is unchanged.
        if (!codigo.isEmpty() && !CodigoServicoUnico()) {
            if (!t.trimmed().isEmpty())
                t += QStringLiteral(",");
            t += QStringLiteral("Nota com mais de um código de serviço");
        } else if (codigo.isEmpty()) {
            if (!t.isEmpty())
                t += QStringLiteral(",");
            t += QStringLiteral("Item com código de serviço inválido");
        }
        // A clean row moves on. A failing row falls through, and the note loop below leaves the
        // cursor past the note, so later rows of a failed note are not checked again and the text
        // comes from its first failing row.
        if (t.trimmed().isEmpty()) {
            Notas->Next();
            continue;
        }
        // Every row of the note carries the text, so the note is left out whole.
        const QString nota = Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota");
        // Walks back until the key changes or the start is reached, then steps forward once if it
        // went one row too far, so the marking starts on the note's first row.
        while (!Notas->Bof() && Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota") == nota)
            Notas->Prior();
        if (Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota") != nota)
            Notas->Next();
        for (; !Notas->Eof() && Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota") == nota; Notas->Next()) {
            const QString atual = Texto(Notas, "mens_erro").trimmed();
            Notas->Edit();
            // The new text is appended after any earlier one, separated by a comma, and the result
            // is cut to 150 characters.
            Notas->FieldByName(QStringLiteral("mens_erro"))
                ->SetAsString(Corta(atual.isEmpty() ? t : atual + QStringLiteral(",") + t, 150));
            Notas->Post();
        }
    }
    Notas->First();
}

// --- the file

std::unique_ptr<TKxFormatText> TNFEEletronicaHandle::LayoutRPS()
{
    // Declares the detail record REG_02 and the trailer REG_09. Each column has a name, a type
    // letter and a span that starts right after the previous one, e.g. TPRPS 2–6 and then SERIE
    // 7–11. The caller owns the returned layout.
    auto arquivo = NFEEletronicaLayout::NovoArquivo(1440);
    NFEEletronicaLayout::Adiciona(
        arquivo->AddRegistro(QStringLiteral("REG_02")),
        {
            {"TIPO", "N", 1, 1},          {"TPRPS", "C", 2, 6},         {"SERIE", "C", 7, 11},
            {"NUMERO", "N", 12, 23},      {"DTEMIRPS", "D", 24, 31},    {"SIT", "C", 32, 32},
            {"VLRSRV", "N", 33, 47},      {"VLRDED", "N", 48, 62},      {"CODSRV", "N", 63, 67},
            {"ALIQ", "N", 68, 71},        {"ISSRET", "N", 72, 72},      {"INDCPFCNPJ", "N", 73, 73},
            {"CPFCNPJ", "N", 74, 87},     {"INSMUN", "N", 88, 95},      {"INSEST", "N", 96, 107},
            {"RAZAO", "C", 108, 182},     {"TPEND", "C", 183, 185},     {"ENDER", "C", 186, 235},
            {"NUMEND", "C", 236, 245},    {"COMPLEM", "C", 246, 275},   {"BAIRRO", "C", 276, 305},
            {"CIDADE", "C", 306, 355},    {"UF", "C", 356, 357},        {"CEP", "N", 358, 365},
            {"EMAIL", "C", 366, 440},     {"DISCRSRV", "C", 441, 4440},
        });
    NFEEletronicaLayout::Adiciona(arquivo->AddRegistro(QStringLiteral("REG_09")),
                                  {{"TIPO", "N", 1, 1}, {"TOTDET", "N", 2, 8}, {"TOTVLRSRV", "N", 9, 23},
                                   {"TOTVLRDED", "N", 24, 38}});
    return arquivo;
}

bool TNFEEletronicaHandle::DispensarAcumPCC() const
{
    // A missing commercial preference counts as not dispensed, so the retained amounts are then
    // summed from the database.
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    return pref && pref->GetFieldAsString(TPrefComercial::DispensarAcumPCC).trimmed() == QStringLiteral("1");
}

bool TNFEEletronicaHandle::DispensarAcumIR() const
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    return pref && pref->GetFieldAsString(TPrefComercial::DispensarAcumIR).trimmed() == QStringLiteral("1");
}

QString TNFEEletronicaHandle::TextoIRDestacado(int pedidoNota) const
{
    // Only the first row of the query is read; the text appears only when its IR is positive and
    // DESTACAIRNFE is "1", and is empty otherwise.
    const auto q = TNFEEletronicaDAO::SqlIRDestacado(pedidoNota).CriaQuery();
    q->Open();
    if (q->IsEmpty())
        return {};
    const double ir = Valor(q.get(), "VLRIR");
    if (ir > 0 && Texto(q.get(), "DESTACAIRNFE").trimmed() == QStringLiteral("1"))
        return QStringLiteral("IR Destacado: ") + FormatByMask(QStringLiteral("0,.00"), ir);
    return {};
}

QString TNFEEletronicaHandle::TextoIRRetido(int pedidoNota, double ir) const
{
    // When accumulation is dispensed, the row's own IR is shown. Otherwise every row of the query
    // is summed and its NUMERO values are listed; with no rows the text still appears, with a zero
    // amount and an empty list.
    if (DispensarAcumIR() && ir > 0)
        return QStringLiteral("IR Retido: ") + FormatByMask(QStringLiteral("0,.00"), ir);
    const auto q = TNFEEletronicaDAO::SqlIRRetido(pedidoNota).CriaQuery();
    q->Open();
    qint64 soma = 0;
    QStringList numeros;
    for (q->First(); !q->Eof(); q->Next()) {
        soma += Moeda(Valor(q.get(), "VLRIR"));
        numeros << Texto(q.get(), "NUMERO");
    }
    return QStringLiteral("IR Retido: ") + FormatByMask(QStringLiteral("0,.00"), double(soma) / 10000.0) +
           QStringLiteral(", Ref. as NFs: ") + numeros.join(QStringLiteral(", "));
}

namespace {

// Total of one retained tax in ten-thousandths, with the RPS numbers it comes from.
struct TRetidos {
    qint64 soma = 0;
    QString rps;
};

// Runs the query once, summing the given column and listing RPS: numbers 10 and 11 give "10, 11,
// ", which becomes "10, 11  " below. No rows give 0 and an empty list.
TRetidos Retidos(const TSqlComando& comando, const char* coluna)
{
    const auto q = comando.CriaQuery();
    q->Open();
    TRetidos r;
    for (q->First(); !q->Eof(); q->Next()) {
        r.soma += Moeda(Valor(q.get(), coluna));
        r.rps += Texto(q.get(), "RPS") + QStringLiteral(", ");
    }
    // The comma after the last number becomes a blank.
    if (r.rps.endsWith(QStringLiteral(", ")))
        r.rps[r.rps.size() - 2] = QLatin1Char(' ');
    return r;
}

} // namespace

// Defines TextoPis and PisRetido, TextoCofins and CofinsRetido, and TextoCsll and CsllRetido. With
// PCC accumulation dispensed, both methods use the value passed in; otherwise both run the named
// query and use the sum of its column, so each call costs a database round trip.
#define KOVA_RETIDO(Nome, Sql, Coluna, Rotulo)                                                                      \
    QString TNFEEletronicaHandle::Texto##Nome(int pedidoNota, double valor) const                                   \
    {                                                                                                               \
        if (DispensarAcumPCC())                                                                                     \
            return QStringLiteral(Rotulo) + FormataValor(valor);                                                    \
        const TRetidos r = Retidos(TNFEEletronicaDAO::Sql(pedidoNota), Coluna);                                     \
        return QStringLiteral(Rotulo) + FormataValor(double(r.soma) / 10000.0) + QStringLiteral(" - Ref. RPS: ") +  \
               r.rps;                                                                                               \
    }                                                                                                               \
    double TNFEEletronicaHandle::Nome##Retido(int pedidoNota, double valor) const                                   \
    {                                                                                                               \
        if (DispensarAcumPCC())                                                                                     \
            return valor;                                                                                           \
        return double(Retidos(TNFEEletronicaDAO::Sql(pedidoNota), Coluna).soma) / 10000.0;                          \
    }

KOVA_RETIDO(Pis, SqlPisRetido, "VALORPIS", "PIS: ")
KOVA_RETIDO(Cofins, SqlCofinsRetido, "VALORCOFINS", "COFINS: ")
KOVA_RETIDO(Csll, SqlCsllRetido, "VALORCSLL", "CSLL: ")
#undef KOVA_RETIDO

QString TNFEEletronicaHandle::Discriminacao(int primeiraLinha, int ultimaLinha)
{
    // Builds the DISCRSRV text for Notas rows primeiraLinha to ultimaLinha, one group given as
    // 1-based record numbers. Parts are joined by '|'. Per-row values are summed over the range,
    // while the note-level parts after the loop are read from the first row. It needs m_mensagens
    // open and, for DemonstraSeuPedido, m_seuPedido, both of which GravaArquivo opens.
    TKxDataSet* n = Notas;
    QString d;
    QString ultimaDescricao;
    qint64 inss = 0, pis = 0, cofins = 0, csll = 0;
    double bruto = 0;
    double tributos = 0;
    for (int linha = primeiraLinha; linha <= ultimaLinha; ++linha) {
        n->SetRecNo(linha);
        inss += Moeda(Valor(n, "VLRINSS"));
        const QString descricao = Texto(n, "descricao").trimmed();
        // A description equal to the previous row's is not repeated, and CRLF inside a description
        // becomes '|'.
        if (descricao != ultimaDescricao) {
            if (!d.isEmpty())
                d += QLatin1Char('|');
            if (d != descricao + QLatin1Char('|'))
                d += QString(descricao).replace(kCrLf, QStringLiteral("|"));
            ultimaDescricao = descricao;
        }
        const double unitario = Valor(n, "vlrunitario");
        const int pedidoNota = Inteiro(n, "pk_pedidonota");
        if (DemonstraValorBruto)
            d += QStringLiteral(" Vlr.Bruto.:") + FormatByMask(QStringLiteral("###,###,##0.00"), unitario);
        if (DemonstraValorLiquido) {
            // The net value subtracts this row's retained ISS, IR and INSS. Through the Retido
            // methods it also subtracts the PIS, COFINS and CSLL of the whole note, or the row's
            // own values when PCC accumulation is dispensed, and each of those calls may query the
            // database.
            const double liquido = unitario - Valor(n, "vlrIssRetidoItem") - PisRetido(pedidoNota, Valor(n, "vlrpis"))
                                   - CofinsRetido(pedidoNota, Valor(n, "vlrcofins"))
                                   - CsllRetido(pedidoNota, Valor(n, "vlrcsll")) - Valor(n, "vlrir")
                                   - Valor(n, "VLRINSS");
            d += QStringLiteral(" Vlr.Liq.:") + FormatByMask(QStringLiteral("###,###,##0.00"), liquido);
        }
        // Approximate taxes apply each row's rate to unit price times quantity: 100.00 × 2 at
        // 17.65 adds 35.30 to tributos and 200.00 to bruto.
        const double item = unitario * Inteiro(n, "quantidade");
        bruto += item;
        tributos += Valor(n, "AliqTributos") * item / 100.0;
        pis += Moeda(Valor(n, "vlrpis"));
        cofins += Moeda(Valor(n, "vlrcofins"));
        csll += Moeda(Valor(n, "vlrcsll"));
    }
    // Note-level parts come from the first row of the range, and the cursor is left there.
    n->SetRecNo(primeiraLinha);
    const int pedidoNota = Inteiro(n, "pk_pedidonota");
    // Each title of the note adds its document number and due date; the dataset is closed again
    // for the next call.
    if (DemonstraTitulos) {
        TNFEEletronicaDAO::SqlTitulosNota(pedidoNota).AplicaEm(m_titulos.get());
        m_titulos->Open();
        for (m_titulos->First(); !m_titulos->Eof(); m_titulos->Next()) {
            d += QStringLiteral("|Titulo.:") + Texto(m_titulos.get(), "NUMDOCTO").trimmed() +
                 QStringLiteral(" Vencto.:") +
                 m_titulos->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        }
        m_titulos->Close();
    }
    const double issRetido = Valor(n, "vlrissretido");
    if (issRetido > 0)
        d += QStringLiteral("|ISS RET: ") + FormataValor(issRetido) + QLatin1Char(' ');
    const double ir = Valor(n, "vlrir");
    // The '|' and the highlighted-IR text are added whether or not IR is positive; the retained-IR
    // text is added only when IR is positive.
    if (ir > 0)
        d += QLatin1Char('|') + TextoIRDestacado(pedidoNota) + QLatin1Char(' ') + TextoIRRetido(pedidoNota, ir) +
             QLatin1Char(' ');
    else
        d += QLatin1Char('|') + TextoIRDestacado(pedidoNota) + QLatin1Char(' ');
    // PIS, CSLL and COFINS appear only when the sum over the range is positive; that sum is the
    // value shown when accumulation is dispensed.
    if (pis > 0)
        d += QLatin1Char('|') + TextoPis(pedidoNota, double(pis) / 10000.0) + QLatin1Char(' ');
    if (csll > 0)
        d += QLatin1Char('|') + TextoCsll(pedidoNota, double(csll) / 10000.0);
    if (cofins > 0)
        d += QLatin1Char('|') + TextoCofins(pedidoNota, double(cofins) / 10000.0) + QLatin1Char(' ');
    if (inss > 0)
        d += QStringLiteral("|INSS: ") + FormataValor(double(inss) / 10000.0) + QLatin1Char(' ');
    // Locate searches the order numbers opened by GravaArquivo; a blank SEUPEDIDO adds nothing.
    if (DemonstraSeuPedido && m_seuPedido->Locate(QStringLiteral("PK_PEDIDONOTA"), pedidoNota)) {
        const QString seuPedido = Texto(m_seuPedido.get(), "SEUPEDIDO").trimmed();
        if (!seuPedido.isEmpty())
            d += QStringLiteral("|Pedido: ") + seuPedido;
    }
    QString mensagens;
    // Every loaded message is scanned, and those of this note are appended in dataset order.
    for (m_mensagens->First(); !m_mensagens->Eof(); m_mensagens->Next()) {
        if (Inteiro(m_mensagens.get(), "FK_PEDIDONOTA") == pedidoNota)
            mensagens += QLatin1Char('|') + Texto(m_mensagens.get(), "MENSAGEM");
    }
    if (!mensagens.trimmed().isEmpty())
        d += mensagens;
    if (DemonstraEndereco) {
        d += QStringLiteral("|Local de serviço.:") + Texto(n, "endereco1") + QLatin1Char(' ') + Texto(n, "num1") +
             QLatin1Char(' ') + Texto(n, "complemento1") + QLatin1Char('|') + Texto(n, "bairro1") +
             QLatin1Char(' ') + Texto(n, "municipio1") + QLatin1Char(' ') + Texto(n, "fk_uf1");
    }
    // Taxes are rounded to two decimals before the percentage is taken: 35.30 over 200.00 gives
    // 17.65.
    const double aproximado = RoundByMask(QStringLiteral("0,.00"), tributos);
    // Without a gross value there is no percentage: it is written as zero.
    const double percentual = bruto != 0 ? aproximado / bruto * 100.0 : 0.0;
    d += kCrLf + QStringLiteral("Valor Aproximado de Tributos ") + FormatByMask(QStringLiteral("0,.00"), aproximado) +
         QStringLiteral(" Reais, (") + FormatByMask(QStringLiteral("0,.00"), percentual) +
         QStringLiteral("% porcento.)");
    return d;
}

void TNFEEletronicaHandle::GravaArquivo(TKxFormatText* arquivo)
{
    // Writes the header, detail and trailer records in that order. Registros counts detail records
    // and is set to zero first, so afterwards it holds this run's count.
    Registros = 0;
    qint64 totalServicos = 0;
    // SeuPedido is reloaded on every call; the messages are opened only if CarregaNotas did not
    // leave them open.
    TNFEEletronicaDAO::SqlSeuPedido().AplicaEm(m_seuPedido.get());
    m_seuPedido->Open();
    if (!m_mensagens->Active()) {
        TNFEEletronicaDAO::SqlMensagensNota().AplicaEm(m_mensagens.get());
        m_mensagens->Open();
    }
    // The header and trailer are written only when Notas has rows; with none, this method writes
    // no record at all.
    const bool comLinhas = Notas && !Notas->IsEmpty();
    if (comLinhas) {
        TKxColFormatList* r1 = arquivo->Registro(QStringLiteral("REG_01"));
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        r1->ColByName(QStringLiteral("TIPO"))->SetAsInteger(1);
        r1->ColByName(QStringLiteral("VERSAO"))->SetAsInteger(1);
        // The company's municipal registration is written as its digits.
        r1->ColByName(QStringLiteral("INSMUN"))->SetAsInteger(Digitos(empresa->GetFieldAsString(TEmpresa::ccm)));
        r1->ColByName(QStringLiteral("DTINI"))->SetAsDateTime(DataInicial);
        r1->ColByName(QStringLiteral("DTFIM"))->SetAsDateTime(DataFinal);
        arquivo->GravaRegistro(QStringLiteral("REG_01"));
    }
    TKxColFormatList* r2 = arquivo->Registro(QStringLiteral("REG_02"));
    const auto col = [r2](const char* nome) { return r2->ColByName(QString::fromLatin1(nome)); };
    const int total = comLinhas ? Notas->RecordCount() : 0;
    int linha = 1;
    while (linha <= total) {
        Notas->SetRecNo(linha);
        const QString erro = Texto(Notas, "mens_erro").trimmed();
        // A row is written when it has no error, when its error is exactly MsgInscricaoInvalida,
        // or when it mentions MsgRpsCancelada; any other row is skipped one at a time. ValidaNotas
        // writes the same text to every row of a note, so a note is skipped as a whole.
        if (!erro.isEmpty() && erro != MsgInscricaoInvalida && !erro.contains(MsgRpsCancelada)) {
            ++linha;
            continue;
        }
        const auto chave = [this] {
            return Texto(Notas, "numero") + Texto(Notas, "fk_SerieNota") + Texto(Notas, "fk_codigoservico");
        };
        const QString grupo = chave();
        int ultima = linha;
        // Extends the group over the following rows with the same number, series and service code;
        // ultima ends on the group's last row, and the cursor then returns to its first.
        while (ultima < total) {
            Notas->SetRecNo(ultima + 1);
            if (chave() != grupo)
                break;
            ++ultima;
        }
        Notas->SetRecNo(linha);

        const int status = Inteiro(Notas, "fk_notaSaidaStatus");
        const double issRetido = Valor(Notas, "vlrissretido");
        const QString cidadeEntrega = RemoveAccents(Texto(Notas, "municipio1").trimmed()).toUpper();
        // SIT is "C" for status 4. Otherwise, retained ISS with a delivery city other than SAO
        // PAULO gives "F", compared without accents and in upper case, so "São Paulo" counts as
        // SAO PAULO. Every other row gets "T".
        QString sit = QStringLiteral("T");
        if (status == 4)
            sit = QStringLiteral("C");
        else if (issRetido != 0 && cidadeEntrega != QStringLiteral("SAO PAULO"))
            sit = QStringLiteral("F");
        const QString codigo = Texto(Notas, "fk_codigoservico").trimmed();
        bool codigoOk = true;
        // A blank code is written as 0. Any code that does not parse as a number throws, and
        // GeraArquivoRPS then discards the file.
        const qint64 codigoServico = codigo.isEmpty() ? 0 : codigo.toLongLong(&codigoOk);
        if (!codigoOk)
            throw EKxError(QStringLiteral("'%1' não é um código de serviço válido.").arg(codigo));
        const QString cpf = Texto(Notas, "Cpf").trimmed();
        const QString pessoa = Texto(Notas, "tipopessoa").trimmed().toUpper();
        // The indicator is 1 for F, 2 for J and 0 for anything else; a CPF or CNPJ with no digits
        // forces 3 whatever the person type.
        int indicador = 0;
        if (pessoa == QStringLiteral("F"))
            indicador = 1;
        else if (pessoa == QStringLiteral("J"))
            indicador = 2;
        if (OnlyDigits(cpf).isEmpty())
            indicador = 3;
        const QString endereco = Texto(Notas, "endereco");

        col("TIPO")->SetAsInteger(2);
        // A conjugated-note flag of "0" selects RPS-M; any other value, blank included, selects
        // RPS.
        col("TPRPS")->SetAsString(Texto(Notas, "notaconjugada").trimmed() == QStringLiteral("0") ? QStringLiteral("RPS-M")
                                                                                                  : QStringLiteral("RPS"));
        col("SERIE")->SetAsString(Texto(Notas, "fk_SerieNota"));
        col("NUMERO")->SetAsInteger(Inteiro(Notas, "numero"));
        col("DTEMIRPS")->SetAsDateTime(Notas->FieldByName(QStringLiteral("DataEmissao"))->AsDate());
        col("SIT")->SetAsString(sit);
        // TotalLiquido already holds the whole group's net total, stored on every row by
        // CarregaNotas, so 150.25 is written as 15025. The rate goes in hundredths, so 5 % is
        // written as 500.
        col("VLRSRV")->SetAsInteger(Centesimos(Valor(Notas, "TotalLiquido")));
        col("VLRDED")->SetAsInteger(0);
        col("CODSRV")->SetAsInteger(codigoServico);
        col("ALIQ")->SetAsInteger(Centesimos(Valor(Notas, "aliqiss")));
        // 1 when the retained ISS is positive, 2 otherwise.
        col("ISSRET")->SetAsInteger(issRetido > 0 ? 1 : 2);
        col("INDCPFCNPJ")->SetAsInteger(indicador);
        col("CPFCNPJ")->SetAsInteger(Digitos(cpf));
        col("INSMUN")->SetAsInteger(Digitos(Texto(Notas, "CCM")));
        col("INSEST")->SetAsInteger(Digitos(Texto(Notas, "ie")));
        col("RAZAO")->SetAsString(Texto(Notas, "nome"));
        // The address type and the address without its type both come from the same rule table.
        col("TPEND")->SetAsString(TipoEndereco(endereco));
        col("ENDER")->SetAsString(EnderecoSemTipo(endereco));
        col("NUMEND")->SetAsString(Texto(Notas, "num"));
        col("COMPLEM")->SetAsString(Texto(Notas, "complemento"));
        col("BAIRRO")->SetAsString(Texto(Notas, "bairro"));
        col("CIDADE")->SetAsString(Texto(Notas, "municipio"));
        col("UF")->SetAsString(Texto(Notas, "fk_uf"));
        col("CEP")->SetAsInteger(Inteiro(Notas, "cep"));
        col("EMAIL")->SetAsString(Texto(Notas, "email"));
        const double liquido = Valor(Notas, "TotalLiquido");
        // Discriminacao moves the cursor inside the group; the next pass sets it again by record
        // number once linha has jumped past ultima.
        col("DISCRSRV")->SetAsString(Discriminacao(linha, ultima));
        arquivo->GravaRegistro(QStringLiteral("REG_02"));
        // The trailer total adds each written group's net once, in ten-thousandths.
        totalServicos += Moeda(liquido);
        ++Registros;
        linha = ultima + 1;
    }
    if (comLinhas) {
        TKxColFormatList* r9 = arquivo->Registro(QStringLiteral("REG_09"));
        r9->ColByName(QStringLiteral("TIPO"))->SetAsInteger(9);
        r9->ColByName(QStringLiteral("TOTDET"))->SetAsInteger(Registros);
        // Converts ten-thousandths to cents: 1502500 + 200000 = 1702500 becomes 17025.
        r9->ColByName(QStringLiteral("TOTVLRSRV"))->SetAsInteger(std::llround(double(totalServicos) / 100.0));
        r9->ColByName(QStringLiteral("TOTVLRDED"))->SetAsInteger(0);
        arquivo->GravaRegistro(QStringLiteral("REG_09"));
    }
}

int TNFEEletronicaHandle::GetPkNotaEletronica(int pedidoNota)
{
    // Returns 0 when the note has no electronic record or its key is null, and GravaNotaEletronica
    // then creates a new record.
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT PK_NOTAELETRONICA FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = :NOTA");
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    const QVariant pk = c.PrimeiroValor();
    return pk.isValid() && !pk.isNull() ? pk.toInt() : 0;
}

void TNFEEletronicaHandle::GravaNotaEletronica()
{
    // Date and time come from the connection, not the local clock, and the time is stored to the
    // minute, so 14:37:52 becomes 14:37.
    TKxConnection* conexao = GetDefaultConnection();
    const QDate hoje = conexao->DATE();
    const QTime agora = conexao->DATETIME().time();
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    TNotaEletronica nota;
    // One TNotaEletronica object is reused for every note and is reloaded or reset each time; the
    // set keeps a note of several rows from being recorded twice.
    QSet<int> gravadas;
    for (int linha = 1; linha <= Notas->RecordCount(); ++linha) {
        Notas->SetRecNo(linha);
        const QString erro = Texto(Notas, "mens_erro");
        // Only rows with no error, or whose trimmed error is exactly MsgInscricaoInvalida, are
        // recorded.
        if (!erro.isEmpty() && erro.trimmed() != MsgInscricaoInvalida)
            continue;
        const int pedidoNota = Inteiro(Notas, "pk_pedidonota");
        // A note of several rows is one record.
        if (gravadas.contains(pedidoNota))
            continue;
        gravadas.insert(pedidoNota);
        const int pk = GetPkNotaEletronica(pedidoNota);
        // An existing record is edited; a missing or empty one is replaced by a new record tied to
        // the note.
        if (pk != 0 && nota.LoadByPk(pk) && !nota.IsEmpty()) {
            nota.Edit();
        } else {
            nota.LoadNew();
            nota.Append();
            nota.SetFieldAsInteger(TNotaEletronica::fk_pedidonota, pedidoNota);
        }
        // A user id of 0 or less leaves the sending cooperator null.
        if (usuario > 0)
            nota.SetFieldAsInteger(TNotaEletronica::fk_cooperador_envio, usuario);
        else
            nota.SetFieldNull(TNotaEletronica::fk_cooperador_envio);
        nota.SetFieldAsString(TNotaEletronica::cancelado,
                              Inteiro(Notas, "fk_notaSaidaStatus") == 4 ? QStringLiteral("1") : QStringLiteral("0"));
        nota.FieldOf(TNotaEletronica::dttransmissao)->SetAsDate(hoje);
        nota.FieldOf(TNotaEletronica::hrtransmissao)->SetAsTime(QTime(agora.hour(), agora.minute()));
        nota.Post();
        // Each note is posted and applied on its own, inside the transaction that GeraArquivoRPS
        // holds open.
        nota.ApplyUpdates(0);
    }
}

void TNFEEletronicaHandle::GeraArquivoRPS()
{
    // Returns without doing anything unless CarregaNotas found items and a Notas buffer exists, so
    // it must be called after CarregaNotas.
    if (!m_itensCarregados || !Notas)
        return;
    const QFileInfo destino(ArquivoRPS);
    std::unique_ptr<TKxFormatText> arquivo = LayoutRPS();
    // The directory and file name are split from ArquivoRPS, and the directory gets a trailing
    // '/'.
    arquivo->Diretorio = destino.absolutePath() + QLatin1Char('/');
    arquivo->NomeArquivo = destino.fileName();
    // The transaction starts before the file exists, so that writing the file and recording the
    // notes in GravaNotaEletronica succeed or fail together.
    TKxTransacao transacao(GetDefaultConnection());
    arquivo->CriaArquivo();
    try {
        GravaArquivo(arquivo.get());
        GravaNotaEletronica();
    } catch (...) {
        // Any failure while writing the file or the records discards the partly written file and
        // rethrows.
        arquivo->DescartaArquivo();
        throw;
    }
    // The file takes its name just before the notes are recorded for good; a
    // commit that fails takes it away again.
    arquivo->FechaArquivo();
    try {
        transacao.Commit();
    } catch (...) {
        QFile::remove(destino.absoluteFilePath());
        throw;
    }
}
