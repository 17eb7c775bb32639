#include "mdfehandle.h"

#include "mdfe_uf_perc.h"
#include "mdfeitem.h"
#include "mdfetransp.h"
#include "nfeassinatura.h"
#include "nfechaveacesso.h"
#include "nfeconfiguracao.h"
#include "nfeesquema.h"
#include "nfespedhandle.h"

#include "certificadoa1.h"
#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "notasaidadao.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QRegularExpression>
#include <QThread>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace mdfehandle {

constexpr const char* NsMdfe = "http://www.portalfiscal.inf.br/mdfe";
constexpr const char* VerProc = "KovaERP 1.4.5.2";

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

const xmlChar* X(const char* texto)
{
    return reinterpret_cast<const xmlChar*>(texto);
}

xmlNodePtr No(xmlNodePtr pai, const char* nome)
{
    return xmlNewChild(pai, pai->ns, X(nome), nullptr);
}

xmlNodePtr Texto(xmlNodePtr pai, const char* nome, const QString& texto)
{
    return xmlNewTextChild(pai, pai->ns, X(nome), X(texto.toUtf8().constData()));
}

// Optional elements are left out when empty: the schema refuses empty text.
void TextoOpcional(xmlNodePtr pai, const char* nome, const QString& texto)
{
    if (!texto.isEmpty())
        Texto(pai, nome, texto);
}

QString Digitos(const QString& texto)
{
    QString resultado;
    for (const QChar c : texto)
        if (c.isDigit())
            resultado += c;
    return resultado;
}

// One line, single blanks, no ends: the schema's text pattern.
QString Limpo(const QString& texto)
{
    return texto.simplified();
}

QByteArray Escreve(xmlDoc* doc)
{
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever o XML do MDF-e."));
    QByteArray texto(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return texto;
}

TDoc Le(const QByteArray& xml)
{
    return TDoc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                &xmlFreeDoc);
}

xmlNodePtr Filho(xmlNodePtr no, const char* nome)
{
    for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, X(nome)))
            return f;
    return nullptr;
}

// A group of the document checked against its own schema: the modal and
// the events' details travel inside elements the main schema does not check.
void ValidaParte(xmlNodePtr no, const char* esquema)
{
    TDoc parte(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlDocSetRootElement(parte.get(), xmlDocCopyNode(no, parte.get(), 1));
    TNfeEsquema::Valida(parte.get(), esquema);
}

QString Decimal(const QString& texto, int casas)
{
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto.trimmed(), &valor))
        valor = TKxDecimal::FromInt(0);
    return valor.Rescaled(casas).ToString();
}

// A whole number as a person rounds it: 6789,5 is 6790.
QString Inteiro(const TKxDecimal& valor)
{
    return valor.Rescaled(0).ToString();
}

struct TEmitente {
    QString Cnpj, Ie, Nome, Fantasia, Endereco, Numero, Complemento, Bairro, Cep, Fone, Uf, Ibge, Municipio;
};

TEmitente Emitente(int empresa)
{
    std::unique_ptr<TKxDataSet> q =
        TSqlComando{QStringLiteral("SELECT E.CNPJ, E.IE, E.NOMEEMPRESA, E.NOMEREDUZIDO, E.ENDERECO, E.NUMERO, "
                                   "E.COMPLEMENTO, E.BAIRRO, E.CEP, E.DDD, E.TELEFONE, E.FK_UF, M.CODIBGE, "
                                   "M.MUNICIPIO, M.FK_UF AS UFMUNICIPIO FROM ALLEMPRESAS E "
                                   "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                                   "WHERE E.PK_EMPRESAS = :EMPRESA"),
                    {{QStringLiteral("EMPRESA"), empresa}}}
            .CriaQuery();
    q->Open();
    if (q->IsEmpty())
        throw EKxError(QStringLiteral("-A empresa do MDF-e não foi encontrada."));
    auto campo = [&](const char* nome) { return q->FieldByName(QString::fromLatin1(nome))->AsString().trimmed(); };
    TEmitente e;
    e.Cnpj = Digitos(campo("CNPJ"));
    e.Ie = Digitos(campo("IE"));
    e.Nome = Limpo(campo("NOMEEMPRESA"));
    e.Fantasia = Limpo(campo("NOMEREDUZIDO"));
    e.Endereco = Limpo(campo("ENDERECO"));
    e.Numero = Limpo(campo("NUMERO"));
    e.Complemento = Limpo(campo("COMPLEMENTO"));
    e.Bairro = Limpo(campo("BAIRRO"));
    e.Cep = Digitos(campo("CEP"));
    e.Fone = Digitos(campo("DDD") + campo("TELEFONE"));
    e.Uf = campo("UFMUNICIPIO").isEmpty() ? campo("FK_UF").toUpper() : campo("UFMUNICIPIO").toUpper();
    e.Ibge = QString(campo("CODIBGE")).remove(QLatin1Char('-'));
    e.Municipio = Limpo(campo("MUNICIPIO"));
    if (e.Cnpj.size() != 14)
        throw EKxError(QStringLiteral("-O CNPJ da empresa emitente do MDF-e não está completo."));
    if (e.Ibge.size() != 7)
        throw EKxError(QStringLiteral("-O município da empresa emitente não tem o código IBGE."));
    return e;
}

// The unloading rows of the carried NF-e, in item order: key, IBGE code and city.
struct TLinhaDescarga {
    QString Chave, Ibge, Municipio;
};

QList<TLinhaDescarga> LinhasDescarga(qint64 pkMdfe)
{
    std::unique_ptr<TKxDataSet> q =
        TSqlComando{QStringLiteral("SELECT I.CHV_NFE, M.CODIBGE, M.MUNICIPIO FROM MDFEITEM I "
                                   "JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                   "JOIN ALLENDCLIFOR E ON E.PK_ENDCLIFOR = NS.FK_ENDENTREGA "
                                   "JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                                   "WHERE I.FK_MDFE = :MDFE ORDER BY I.PK_MDFEITEM"),
                    {{QStringLiteral("MDFE"), pkMdfe}}}
            .CriaQuery();
    q->Open();
    QList<TLinhaDescarga> linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas.append({q->FieldByName(QStringLiteral("CHV_NFE"))->AsString().trimmed(),
                       q->FieldByName(QStringLiteral("CODIBGE"))->AsString().trimmed().remove(QLatin1Char('-')),
                       Limpo(q->FieldByName(QStringLiteral("MUNICIPIO"))->AsString())});
    return linhas;
}

// The session's clock is the server's; the document's moment is given in the
// issuing state's own offset.
QDateTime Agora()
{
    return GetDefaultConnection()->DATETIME();
}

QString NaZona(const QDateTime& momento)
{
    const QString deslocamento = TNfeSpedHandle::DeslocamentoUtcEmpresa();
    const int horas = deslocamento.mid(1, 2).toInt();
    const int sinal = deslocamento.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QDateTime naZona = momento.toUTC().toOffsetFromUtc(sinal * horas * 3600);
    return TNfeSpedHandle::DataHora(naZona.date(), naZona.time(), deslocamento);
}

void Exige(TMdfeTransp* mdfe)
{
    if (!mdfe || !mdfe->Active() || mdfe->IsEmpty())
        throw EKxError(QStringLiteral("-Nenhum MDF-e selecionado."));
}

} // namespace mdfehandle

const TCertificadoA1& TMDFeHandle::Certificado() const
{
    if (!m_certificado || !m_certificado->Carregado())
        throw EKxError(QStringLiteral("-Nenhum certificado digital foi carregado para o MDF-e."));
    return *m_certificado;
}

bool TMDFeHandle::Homologacao() const
{
    // The environment is the company's commercial preference, as for its NF-e.
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    return TNfeConfiguracao::Homologacao(nfe.AmbienteNFe);
}

int TMDFeHandle::TomaNumero(int empresa, const QString& serie, TKxConnection* conexao)
{
    if (!conexao)
        conexao = GetDefaultConnection();
    std::unique_ptr<TKxDataSet> contador = TNotaSaidaDAO::SelecionaSerieComLock(empresa, serie, conexao);
    if (!contador || contador->IsEmpty())
        throw EKxError(QStringLiteral("-A série \"%1\" não tem numeração para a empresa.").arg(serie));
    int numero = std::max(1, contador->FieldByName(QStringLiteral("PROXIMANOTA"))->AsInteger());
    auto usado = [&](int n) {
        const QString texto = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        if (TNotaSaidaDAO::NumeroJaUsado(empresa, serie, texto, conexao))
            return true;
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(conexao,
                          QStringLiteral("SELECT COUNT(*) FROM MDFE WHERE FK_EMPRESA = :EMPRESA AND "
                                         "FK_SERIE = :SERIE AND NUMERO = :NUMERO"),
                          {{QStringLiteral("EMPRESA"), empresa},
                           {QStringLiteral("SERIE"), serie},
                           {QStringLiteral("NUMERO"), texto}});
        return !linhas.isEmpty() && kxsql::Key(linhas[0][0]) > 0;
    };
    while (usado(numero))
        ++numero;
    TNotaSaidaDAO::AvancaNumeroSerieDireto(numero, serie, empresa, 0, conexao);
    return numero;
}

void TMDFeHandle::Numera()
{
    using namespace mdfehandle;
    TMdfeTransp* mdfe = m_mdfe;
    const QString serie = mdfe->GetFieldAsString(TMdfeTransp::Fk_serie).trimmed();
    if (serie.isEmpty())
        throw EKxError(QStringLiteral("-Informe a série do MDF-e."));
    const QString anterior = mdfe->GetFieldAsString(TMdfeTransp::Numero);
    // The number, the counter and the record go in one transaction: a
    // failure uses no number up and stops the send.
    try {
        TKxTransacao transacao(GetDefaultConnection());
        if (anterior.trimmed().isEmpty()) {
            const int empresa = mdfe->GetFieldAsInteger(TMdfeTransp::Fk_empresa);
            const int numero = TomaNumero(empresa, serie);
            mdfe->SetFieldAsString(TMdfeTransp::Numero, QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')));
        }
        mdfe->Post();
        mdfe->ApplyUpdates(0);
        transacao.Commit();
    } catch (...) {
        if (anterior.trimmed().isEmpty() && mdfe->IsEditing())
            mdfe->SetFieldAsString(TMdfeTransp::Numero, anterior);
        throw;
    }
}

QString TMDFeHandle::Chave(QString* cMDF, const QDateTime& emissao) const
{
    TMdfeTransp* mdfe = m_mdfe;
    const int empresa = mdfe->GetFieldAsInteger(TMdfeTransp::Fk_empresa);
    const mdfehandle::TEmitente emitente = mdfehandle::Emitente(empresa);
    const qint64 numero = mdfe->GetFieldAsString(TMdfeTransp::Numero).trimmed().toLongLong();
    // A manifest sent again keeps its random code, so its key stays the same.
    *cMDF = TNfeChaveAcesso::CNFDaChave(mdfe->GetFieldAsString(TMdfeTransp::ChaveMDFe).trimmed());
    if (cMDF->isEmpty())
        *cMDF = TNfeChaveAcesso::NovoCNF(numero);
    TNfeChaveAcesso chave;
    chave.cUF = TNfeWebService::CodigoUf(emitente.Uf);
    if (chave.cUF.isEmpty())
        throw EKxError(QStringLiteral("-UF da empresa emitente desconhecida: \"%1\".").arg(emitente.Uf));
    chave.AAMM = emissao.date().toString(QStringLiteral("yyMM"));
    chave.CNPJ = emitente.Cnpj;
    chave.Modelo = QStringLiteral("58");
    chave.Serie = QString::number(TSqlComando{QStringLiteral("SELECT SERIE FROM FATSERIENOTA WHERE PK_SERIENOTA = :S"),
                                              {{QStringLiteral("S"), mdfe->GetFieldAsString(TMdfeTransp::Fk_serie)}}}
                                      .PrimeiroValor()
                                      .toString()
                                      .trimmed()
                                      .toInt())
                      .rightJustified(3, QLatin1Char('0'));
    chave.Numero = QString::number(numero).rightJustified(9, QLatin1Char('0'));
    chave.TpEmis = QStringLiteral("1");
    chave.cNF = *cMDF;
    return chave.Chave();
}

QList<TMDFeHandle::TDescarga> TMDFeHandle::GetDescargas(qint64 pkMdfe)
{
    QList<TDescarga> descargas;
    for (const mdfehandle::TLinhaDescarga& linha : mdfehandle::LinhasDescarga(pkMdfe)) {
        TDescarga* destino = nullptr;
        for (TDescarga& d : descargas)
            if (d.Ibge == linha.Ibge)
                destino = &d;
        if (!destino) {
            descargas.append({linha.Ibge, linha.Municipio, {}});
            destino = &descargas.last();
        }
        destino->Chaves.append(linha.Chave);
    }
    return descargas;
}

QByteArray TMDFeHandle::GerarXML()
{
    mdfehandle::Exige(m_mdfe);
    Numera();
    const QDateTime agora = mdfehandle::Agora();
    QString cMDF;
    const QString chave = Chave(&cMDF, agora);
    m_mdfe->DisableValidation();
    try {
        m_mdfe->SetFieldAsDateTime(TMdfeTransp::Datahoraemis, agora);
    } catch (...) {
        m_mdfe->EnableValidation();
        throw;
    }
    m_mdfe->EnableValidation();
    const QByteArray documento = MontaXML(chave, cMDF, mdfehandle::NaZona(agora), Homologacao());

    // The supplement is outside what is signed and comes before the signature.
    TNfeAssinatura assinatura(Certificado());
    const QByteArray assinado = assinatura.Assinar(documento, "infMDFe", nullptr);
    mdfehandle::TDoc doc = mdfehandle::Le(assinado);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNodePtr inf = mdfehandle::Filho(raiz, "infMDFe");
    if (!inf)
        throw EKxError(QStringLiteral("O MDF-e assinado não pôde ser lido."));
    xmlNodePtr supl = xmlNewDocNode(doc.get(), raiz->ns, mdfehandle::X("infMDFeSupl"), nullptr);
    xmlAddNextSibling(inf, supl);
    const QString qr = TNfeWebService(Certificado(), m_configuracao).EnderecoQrCodeMdfe() + QStringLiteral("?chMDFe=")
                       + chave + QStringLiteral("&tpAmb=") + (Homologacao() ? QStringLiteral("2") : QStringLiteral("1"));
    mdfehandle::Texto(supl, "qrCodMDFe", qr);
    TNfeEsquema::Valida(doc.get(), "/mdfe/esquemas/mdfe_v3.00.xsd");
    mdfehandle::ValidaParte(mdfehandle::Filho(mdfehandle::Filho(inf, "infModal"), "rodo"),
                            "/mdfe/esquemas/mdfeModalRodoviario_v3.00.xsd");
    m_chave = chave;
    return mdfehandle::Escreve(doc.get());
}

QByteArray TMDFeHandle::MontaXML(const QString& chave, const QString& cMDF, const QString& dhEmi, bool homologacao)
{
    using namespace mdfehandle;
    TMdfeTransp* m = m_mdfe;
    const qint64 pk = m->GetFieldAsLargeInt(TMdfeTransp::Pk_mdfe);
    const TEmitente emitente = Emitente(m->GetFieldAsInteger(TMdfeTransp::Fk_empresa));
    const QList<TDescarga> descargas = GetDescargas(pk);
    if (descargas.isEmpty())
        throw EKxError(QStringLiteral("-Informe as NF-e do MDF-e, com o endereço de entrega de cada nota."));

    TDoc doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlNodePtr raiz = xmlNewNode(nullptr, X("MDFe"));
    xmlSetNs(raiz, xmlNewNs(raiz, X(NsMdfe), nullptr));
    xmlDocSetRootElement(doc.get(), raiz);
    xmlNodePtr inf = No(raiz, "infMDFe");
    xmlNewProp(inf, X("versao"), X("3.00"));
    xmlNewProp(inf, X("Id"), X((QStringLiteral("MDFe") + chave).toUtf8().constData()));

    xmlNodePtr ide = No(inf, "ide");
    Texto(ide, "cUF", chave.left(2));
    Texto(ide, "tpAmb", homologacao ? QStringLiteral("2") : QStringLiteral("1"));
    Texto(ide, "tpEmit", QStringLiteral("2"));
    Texto(ide, "mod", QStringLiteral("58"));
    Texto(ide, "serie", QString::number(chave.mid(22, 3).toInt()));
    Texto(ide, "nMDF", QString::number(chave.mid(25, 9).toLongLong()));
    Texto(ide, "cMDF", cMDF);
    Texto(ide, "cDV", chave.right(1));
    Texto(ide, "modal", QStringLiteral("1"));
    Texto(ide, "dhEmi", dhEmi);
    Texto(ide, "tpEmis", QStringLiteral("1"));
    Texto(ide, "procEmi", QStringLiteral("0"));
    Texto(ide, "verProc", QString::fromLatin1(VerProc));
    Texto(ide, "UFIni", m->GetFieldAsString(TMdfeTransp::Fk_uf_ini).trimmed().toUpper());
    Texto(ide, "UFFim", m->GetFieldAsString(TMdfeTransp::Fk_uf_fin).trimmed().toUpper());
    xmlNodePtr carrega = No(ide, "infMunCarrega");
    Texto(carrega, "cMunCarrega", emitente.Ibge);
    Texto(carrega, "xMunCarrega", emitente.Municipio);
    if (TBusiness* percurso = m->GetPercurso()) {
        percurso->PushBookmark();
        for (percurso->First(); !percurso->Eof(); percurso->Next()) {
            const QString uf = percurso->GetFieldAsString(TMDFe_Uf_Perc::Fk_uf).trimmed().toUpper();
            if (!uf.isEmpty())
                Texto(No(ide, "infPercurso"), "UFPer", uf);
        }
        percurso->PopBookmark();
    }

    xmlNodePtr noEmit = No(inf, "emit");
    Texto(noEmit, "CNPJ", emitente.Cnpj);
    TextoOpcional(noEmit, "IE", emitente.Ie);
    Texto(noEmit, "xNome", emitente.Nome);
    TextoOpcional(noEmit, "xFant", emitente.Fantasia);
    xmlNodePtr ender = No(noEmit, "enderEmit");
    Texto(ender, "xLgr", emitente.Endereco);
    Texto(ender, "nro", emitente.Numero.isEmpty() ? QStringLiteral("SN") : emitente.Numero);
    TextoOpcional(ender, "xCpl", emitente.Complemento);
    Texto(ender, "xBairro", emitente.Bairro);
    Texto(ender, "cMun", emitente.Ibge);
    Texto(ender, "xMun", emitente.Municipio);
    if (emitente.Cep.size() == 8)
        Texto(ender, "CEP", emitente.Cep);
    Texto(ender, "UF", emitente.Uf);
    if (emitente.Fone.size() >= 7 && emitente.Fone.size() <= 12)
        Texto(ender, "fone", emitente.Fone);

    xmlNodePtr modal = No(inf, "infModal");
    xmlNewProp(modal, X("versaoModal"), X("3.00"));
    xmlNodePtr rodo = No(modal, "rodo");
    const QString rntrc = Digitos(m->GetFieldAsString(TMdfeTransp::Rntcr));
    const QString ciot = Digitos(m->GetFieldAsString(TMdfeTransp::Ciot));
    if (!rntrc.isEmpty() || !ciot.isEmpty()) {
        xmlNodePtr antt = No(rodo, "infANTT");
        TextoOpcional(antt, "RNTRC", rntrc);
        if (!ciot.isEmpty()) {
            // The CIOT's responsible is the issuing company.
            xmlNodePtr infCiot = No(antt, "infCIOT");
            Texto(infCiot, "CIOT", ciot);
            Texto(infCiot, "CNPJ", emitente.Cnpj);
        }
    }
    xmlNodePtr veiculo = No(rodo, "veicTracao");
    Texto(veiculo, "cInt", QStringLiteral("001"));
    Texto(veiculo, "placa",
          m->GetFieldAsString(TMdfeTransp::Veic_placa).toUpper().remove(QRegularExpression(QStringLiteral("[^A-Z0-9]"))));
    Texto(veiculo, "tara", Inteiro(m->GetFieldAsDecimal(TMdfeTransp::Veic_tara_kg)));
    Texto(veiculo, "capKG", Inteiro(m->GetFieldAsDecimal(TMdfeTransp::Veic_capac_kg)));
    Texto(veiculo, "capM3", Inteiro(m->GetFieldAsDecimal(TMdfeTransp::Veic_capac_m3)));
    xmlNodePtr condutor = No(veiculo, "condutor");
    Texto(condutor, "xNome", Limpo(m->GetFieldAsString(TMdfeTransp::Nome_condutor)));
    Texto(condutor, "CPF", Digitos(m->GetFieldAsString(TMdfeTransp::Cpf_condutor)));
    Texto(veiculo, "tpRod", m->GetFieldAsString(TMdfeTransp::Veic_tipo).trimmed());
    Texto(veiculo, "tpCar", m->GetFieldAsString(TMdfeTransp::Veic_tp_carroc).trimmed());
    TextoOpcional(veiculo, "UF", m->GetFieldAsString(TMdfeTransp::Veic_uf).trimmed().toUpper());

    xmlNodePtr infDoc = No(inf, "infDoc");
    for (const TDescarga& d : descargas) {
        xmlNodePtr descarga = No(infDoc, "infMunDescarga");
        Texto(descarga, "cMunDescarga", d.Ibge);
        Texto(descarga, "xMunDescarga", d.Municipio);
        for (const QString& chaveNFe : d.Chaves)
            Texto(No(descarga, "infNFe"), "chNFe", chaveNFe);
    }

    const QString respSeg = m->GetFieldAsString(TMdfeTransp::RespSeguro).trimmed();
    if (!respSeg.isEmpty()) {
        xmlNodePtr seg = No(inf, "seg");
        xmlNodePtr resp = No(seg, "infResp");
        Texto(resp, "respSeg", respSeg.left(1));
        const QString responsavel = Digitos(m->GetFieldAsString(TMdfeTransp::CpfCnpj));
        if (responsavel.size() == 14)
            Texto(resp, "CNPJ", responsavel);
        else if (responsavel.size() == 11)
            Texto(resp, "CPF", responsavel);
        const QString seguradora = Limpo(m->GetFieldAsString(TMdfeTransp::Seguradora));
        if (!seguradora.isEmpty()) {
            xmlNodePtr infSeg = No(seg, "infSeg");
            Texto(infSeg, "xSeg", seguradora);
            Texto(infSeg, "CNPJ", Digitos(m->GetFieldAsString(TMdfeTransp::CnpjSeg)));
        }
        TextoOpcional(seg, "nApol", Limpo(m->GetFieldAsString(TMdfeTransp::Apolice)));
        TextoOpcional(seg, "nAver", Limpo(m->GetFieldAsString(TMdfeTransp::SegAverbacao)));
    }

    std::unique_ptr<TKxDataSet> totais =
        TSqlComando{QStringLiteral("SELECT COUNT(*) AS QUANTOS, SUM(P.TOTALGERAL) AS VALOR, SUM(P.PESOBRUTO) AS PESO "
                                   "FROM MDFEITEM I LEFT JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                                   "WHERE I.FK_MDFE = :MDFE"),
                    {{QStringLiteral("MDFE"), pk}}}
            .CriaQuery();
    totais->Open();
    xmlNodePtr tot = No(inf, "tot");
    Texto(tot, "qNFe", QString::number(totais->FieldByName(QStringLiteral("QUANTOS"))->AsInteger()));
    Texto(tot, "vCarga", Decimal(totais->FieldByName(QStringLiteral("VALOR"))->AsString(), 2));
    Texto(tot, "cUnid", QStringLiteral("01"));
    Texto(tot, "qCarga", Decimal(totais->FieldByName(QStringLiteral("PESO"))->AsString(), 4));

    const QString obs = Limpo(m->GetFieldAsString(TMdfeTransp::Obs));
    if (!obs.isEmpty())
        Texto(No(inf, "infAdic"), "infCpl", obs);
    return Escreve(doc.get());
}

void TMDFeHandle::Grava()
{
    TKxTransacao transacao(GetDefaultConnection());
    m_mdfe->Post();
    m_mdfe->ApplyUpdates(0);
    transacao.Commit();
}

QString TMDFeHandle::EnviarMDFe()
{
    mdfehandle::Exige(m_mdfe);
    if (TMdfeTransp::Bloqueado(m_mdfe->GetFieldAsInteger(TMdfeTransp::Status)))
        throw EKxError(QStringLiteral("-Este MDF-e já foi autorizado, cancelado ou encerrado."));
    const QByteArray xml = GerarXML();
    TNfeWebService servico(Certificado(), m_configuracao);
    TKxWaitGuard espera(QStringLiteral("Enviando dados do MDF-e..."));
    // A failure here reaches the caller: nothing of the answer is stored.
    const TNfeResposta lote = servico.EnviaLoteMdfe(xml, m_mdfe->GetFieldAsString(TMdfeTransp::Numero).trimmed());

    QString status = lote.cStat;
    QString motivo = lote.xMotivo;
    QString protocolo;
    QByteArray protXml;
    QString falhaRecibo;
    if (lote.cStat == QLatin1String("103") && !lote.nRec.isEmpty()) {
        KxWaitShow(QStringLiteral("Recebendo dados do MDFe..."));
        for (int tentativa = 0; tentativa < TentativasRecibo; ++tentativa) {
            if (tentativa > 0)
                QThread::msleep(MilissegundosEntreTentativas);
            TNfeResposta retorno;
            try {
                retorno = servico.ConsultaReciboMdfe(lote.nRec);
            } catch (const EKxError& e) {
                // The batch was received: its receipt and key are kept so a
                // query finds the answer later.
                falhaRecibo = e.Message();
                break;
            }
            if (retorno.cStat == QLatin1String("105"))
                continue;  // still being processed
            status = retorno.cStat;
            motivo = retorno.xMotivo;
            if (!retorno.Protocolos.isEmpty()) {
                const TNfeProtocolo& p = retorno.Protocolos.first();
                status = p.cStat;
                motivo = p.xMotivo;
                if (p.cStat == QLatin1String("100")) {
                    protocolo = p.nProt;
                    protXml = p.Xml;
                }
            }
            break;
        }
    }

    m_mdfe->DisableValidation();
    try {
        m_mdfe->Edit();
        m_mdfe->SetFieldAsString(TMdfeTransp::ChaveMDFe, m_chave);
        m_mdfe->SetFieldAsString(TMdfeTransp::Recibo, lote.nRec);
        if (!status.isEmpty())
            m_mdfe->SetFieldAsInteger(TMdfeTransp::Status, status.toInt());
        if (!protocolo.isEmpty()) {
            m_mdfe->SetFieldAsString(TMdfeTransp::Protocolo, protocolo);
            m_mdfe->SetFieldAsString(TMdfeTransp::Xml, QString::fromUtf8(TNfeWebService::MontaMdfeProc(xml, protXml)));
        } else {
            m_mdfe->SetFieldAsString(TMdfeTransp::Xml, QString::fromUtf8(xml));
        }
        Grava();
    } catch (...) {
        m_mdfe->EnableValidation();
        throw;
    }
    m_mdfe->EnableValidation();

    if (!protocolo.isEmpty())
        return QStringLiteral("Protocolo: ") + protocolo + QStringLiteral("\r\nRecibo   : ") + lote.nRec
               + QStringLiteral("\r\nStatus   : ") + status + QStringLiteral(" - ") + motivo;
    QString texto = QStringLiteral("Status   : ") + status + QStringLiteral(" - ") + motivo;
    if (!falhaRecibo.isEmpty())
        texto += QStringLiteral("\r\nA consulta do recibo %1 falhou: %2").arg(lote.nRec, falhaRecibo);
    return texto + QStringLiteral("\r\n") + QString(53, QLatin1Char('-')) + QStringLiteral("\r\n")
           + FormatarXML(QString::fromUtf8(xml));
}

QString TMDFeHandle::ConsultarMDFe()
{
    mdfehandle::Exige(m_mdfe);
    const QString chave = m_mdfe->GetFieldAsString(TMdfeTransp::ChaveMDFe).trimmed();
    if (chave.isEmpty())
        throw EKxError(QStringLiteral("-O MDF-e ainda não foi enviado."));
    TNfeWebService servico(Certificado(), m_configuracao);
    TKxWaitGuard espera(QStringLiteral("Consultando MDFe..."));
    const TNfeResposta resposta = servico.ConsultaChaveMdfe(chave);
    const int status = m_mdfe->GetFieldAsInteger(TMdfeTransp::Status);
    // A late authorisation is recorded, so the manifest can be cancelled or closed.
    for (const TNfeProtocolo& p : resposta.Protocolos) {
        if (p.cStat != QLatin1String("100") || p.chNFe != chave || TMdfeTransp::Bloqueado(status))
            continue;
        const QByteArray assinado = m_mdfe->GetFieldAsString(TMdfeTransp::Xml).toUtf8();
        const QByteArray proc = TNfeWebService::MontaMdfeProc(assinado, p.Xml);
        m_mdfe->DisableValidation();
        try {
            m_mdfe->Edit();
            m_mdfe->SetFieldAsString(TMdfeTransp::Protocolo, p.nProt);
            m_mdfe->SetFieldAsInteger(TMdfeTransp::Status, TMdfeTransp::StatusAutorizado);
            m_mdfe->SetFieldAsString(TMdfeTransp::Xml, QString::fromUtf8(proc));
            Grava();
        } catch (...) {
            m_mdfe->EnableValidation();
            throw;
        }
        m_mdfe->EnableValidation();
        break;
    }
    return QStringLiteral("\n\r") + resposta.cStat + QLatin1Char('-') + resposta.xMotivo;
}

QByteArray TMDFeHandle::MontaEvento(const QString& tpEvento, const QByteArray& detalhe, const char* esquemaDetalhe) const
{
    using namespace mdfehandle;
    const QString chave = m_mdfe->GetFieldAsString(TMdfeTransp::ChaveMDFe).trimmed();
    const TEmitente emitente = Emitente(m_mdfe->GetFieldAsInteger(TMdfeTransp::Fk_empresa));
    TDoc det = Le(detalhe);
    xmlNodePtr raizDetalhe = det ? xmlDocGetRootElement(det.get()) : nullptr;
    if (!raizDetalhe)
        throw EKxError(QStringLiteral("O detalhe do evento do MDF-e está malformado."));
    TNfeEsquema::Valida(det.get(), esquemaDetalhe);

    TDoc doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlNodePtr raiz = xmlNewNode(nullptr, X("eventoMDFe"));
    xmlSetNs(raiz, xmlNewNs(raiz, X(NsMdfe), nullptr));
    xmlNewProp(raiz, X("versao"), X("3.00"));
    xmlDocSetRootElement(doc.get(), raiz);
    xmlNodePtr inf = No(raiz, "infEvento");
    xmlNewProp(inf, X("Id"), X((QStringLiteral("ID") + tpEvento + chave + QStringLiteral("01")).toUtf8().constData()));
    Texto(inf, "cOrgao", chave.left(2));
    Texto(inf, "tpAmb", Homologacao() ? QStringLiteral("2") : QStringLiteral("1"));
    Texto(inf, "CNPJ", emitente.Cnpj);
    Texto(inf, "chMDFe", chave);
    Texto(inf, "dhEvento", NaZona(Agora()));
    Texto(inf, "tpEvento", tpEvento);
    Texto(inf, "nSeqEvento", QStringLiteral("1"));
    xmlNodePtr detEvento = No(inf, "detEvento");
    xmlNewProp(detEvento, X("versaoEvento"), X("3.00"));
    xmlAddChild(detEvento, xmlDocCopyNode(raizDetalhe, doc.get(), 1));
    xmlReconciliateNs(doc.get(), raiz);
    return Escreve(doc.get());
}

namespace mdfehandle {

QByteArray Detalhe(const char* raiz, const QList<QPair<const char*, QString>>& campos)
{
    TDoc doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlNodePtr no = xmlNewNode(nullptr, X(raiz));
    xmlSetNs(no, xmlNewNs(no, X(NsMdfe), nullptr));
    xmlDocSetRootElement(doc.get(), no);
    for (const auto& campo : campos)
        Texto(no, campo.first, campo.second);
    return Escreve(doc.get());
}

void ExigeAutorizado(TMdfeTransp* mdfe, const QString& operacao)
{
    if (mdfe->GetFieldAsInteger(TMdfeTransp::Status) != TMdfeTransp::StatusAutorizado
        || mdfe->GetFieldAsString(TMdfeTransp::Protocolo).trimmed().isEmpty()
        || mdfe->GetFieldAsString(TMdfeTransp::ChaveMDFe).trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Somente um MDF-e autorizado pode ser %1.").arg(operacao));
}

const TNfeEventoRetorno* RetornoDoEvento(const TNfeResposta& resposta)
{
    return resposta.Eventos.isEmpty() ? nullptr : &resposta.Eventos.first();
}

} // namespace mdfehandle

QString TMDFeHandle::CancelarMDFe(const QString& motivo)
{
    using namespace mdfehandle;
    Exige(m_mdfe);
    const QString justificativa = Limpo(motivo);
    if (justificativa.size() < TamanhoMinimoMotivo)
        throw EKxError(QStringLiteral("-O Motivo do Cancelamento deve conter pelo menos 15 caracteres."));
    ExigeAutorizado(m_mdfe, QStringLiteral("cancelado"));
    const QByteArray detalhe = Detalhe("evCancMDFe", {{"descEvento", QStringLiteral("Cancelamento")},
                                                      {"nProt", m_mdfe->GetFieldAsString(TMdfeTransp::Protocolo).trimmed()},
                                                      {"xJust", justificativa.left(255)}});
    TNfeWebService servico(Certificado(), m_configuracao);
    TKxWaitGuard espera(QStringLiteral("Enviando Evento de MDFe..."));
    const TNfeResposta resposta =
        servico.EnviaEventoMdfe(MontaEvento(QStringLiteral("110111"), detalhe, "/mdfe/esquemas/evCancMDFe_v3.00.xsd"));
    const TNfeEventoRetorno* evento = RetornoDoEvento(resposta);
    const QString cStat = evento ? evento->cStat : resposta.cStat;
    const QString xMotivo = evento ? evento->xMotivo : resposta.xMotivo;
    if (cStat == QLatin1String("135")) {
        m_mdfe->DisableValidation();
        try {
            m_mdfe->Edit();
            m_mdfe->SetFieldAsInteger(TMdfeTransp::Status, TMdfeTransp::StatusCancelado);
            Grava();
        } catch (...) {
            m_mdfe->EnableValidation();
            throw;
        }
        m_mdfe->EnableValidation();
    }
    return cStat + QLatin1Char('-') + xMotivo;
}

QString TMDFeHandle::EncerrarMDFe()
{
    using namespace mdfehandle;
    Exige(m_mdfe);
    ExigeAutorizado(m_mdfe, QStringLiteral("encerrado"));
    const QList<TLinhaDescarga> linhas = LinhasDescarga(m_mdfe->GetFieldAsLargeInt(TMdfeTransp::Pk_mdfe));
    if (linhas.isEmpty() || linhas.last().Ibge.size() != 7)
        throw EKxError(QStringLiteral("-O município de descarga da última NF-e do MDF-e não foi encontrado."));
    const QString ibge = linhas.last().Ibge;
    const QString dhEvento = NaZona(Agora());
    const QByteArray detalhe = Detalhe("evEncMDFe", {{"descEvento", QStringLiteral("Encerramento")},
                                                     {"nProt", m_mdfe->GetFieldAsString(TMdfeTransp::Protocolo).trimmed()},
                                                     {"dtEnc", dhEvento.left(10)},
                                                     {"cUF", ibge.left(2)},
                                                     {"cMun", ibge}});
    TNfeWebService servico(Certificado(), m_configuracao);
    TKxWaitGuard espera(QStringLiteral("Enviando Evento de MDFe..."));
    const TNfeResposta resposta =
        servico.EnviaEventoMdfe(MontaEvento(QStringLiteral("110112"), detalhe, "/mdfe/esquemas/evEncMDFe_v3.00.xsd"));
    const TNfeEventoRetorno* evento = RetornoDoEvento(resposta);
    const QString cStat = evento ? evento->cStat : resposta.cStat;
    const QString xMotivo = evento ? evento->xMotivo : resposta.xMotivo;
    if (cStat == QLatin1String("135")) {
        m_mdfe->DisableValidation();
        try {
            m_mdfe->Edit();
            m_mdfe->SetFieldAsInteger(TMdfeTransp::Status, TMdfeTransp::StatusEncerrado);
            Grava();
        } catch (...) {
            m_mdfe->EnableValidation();
            throw;
        }
        m_mdfe->EnableValidation();
    }
    return cStat + QLatin1Char('-') + xMotivo;
}

QString TMDFeHandle::FormatarXML(const QString& xml)
{
    const QByteArray texto = xml.toUtf8();
    mdfehandle::TDoc doc(xmlReadMemory(texto.constData(), int(texto.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                         &xmlFreeDoc);
    if (!doc)
        return xml;
    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &memoria, &tamanho, "UTF-8", 1);
    const QString formatado = QString::fromUtf8(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return formatado;
}

TMdfeTransp* TMDFeHandle::GerarDaNota(qint64 pkNota, QObject* owner)
{
    auto mdfe = std::make_unique<TMdfeTransp>(owner);
    const QVariant existente =
        TSqlComando{QStringLiteral("SELECT FIRST 1 I.FK_MDFE FROM MDFEITEM I WHERE I.FK_PEDIDONOTA = :NOTA"),
                    {{QStringLiteral("NOTA"), pkNota}}}
            .PrimeiroValor();
    if (!existente.isNull() && existente.isValid()) {
        mdfe->LoadByPk(existente);
        return mdfe.release();
    }
    std::unique_ptr<TKxDataSet> nota =
        TSqlComando{QStringLiteral("SELECT COALESCE(M.FK_UF, E.FK_UF) AS UF_ENTREGA, T.NOME AS CONDUTOR, "
                                   "T.CPF AS CPF_CONDUTOR, NF.ID_NFE FROM PEDIDONOTA P "
                                   "JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                   "LEFT JOIN ALLENDCLIFOR E ON E.PK_ENDCLIFOR = NS.FK_ENDENTREGA "
                                   "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                                   "LEFT JOIN ALLCLIFOR T ON T.PK_CLIFOR = P.FK_TRANSP "
                                   "LEFT JOIN NFE NF ON NF.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                   "WHERE P.PK_PEDIDONOTA = :NOTA"),
                    {{QStringLiteral("NOTA"), pkNota}}}
            .CriaQuery();
    nota->Open();
    if (nota->IsEmpty())
        throw EKxError(QStringLiteral("-Nota de saída não encontrada."));
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    mdfe->LoadNew();
    mdfe->Append();
    mdfe->SetFieldAsString(TMdfeTransp::Fk_uf_ini, empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed());
    mdfe->SetFieldAsString(TMdfeTransp::Fk_uf_fin, nota->FieldByName(QStringLiteral("UF_ENTREGA"))->AsString().trimmed());
    mdfe->SetFieldAsString(TMdfeTransp::Nome_condutor, nota->FieldByName(QStringLiteral("CONDUTOR"))->AsString().trimmed());
    mdfe->SetFieldAsString(TMdfeTransp::Cpf_condutor,
                           mdfehandle::Digitos(nota->FieldByName(QStringLiteral("CPF_CONDUTOR"))->AsString()));
    TMDFeItem* itens = mdfe->GetItens();
    itens->Append();
    itens->SetFieldAsInteger(TMDFeItem::Fk_pedidonota, pkNota);
    itens->SetFieldAsString(TMDFeItem::Chv_nfe, nota->FieldByName(QStringLiteral("ID_NFE"))->AsString().trimmed());
    itens->Post();
    return mdfe.release();
}
