#include "nfespedhandle.h"

#include "nfechaveacesso.h"
#include "nfedocumento.h"
#include "nfeconfiguracao.h"
#include "nfespeddao.h"

#include "config.h"
#include "empresa.h"
#include "kxexception.h"
#include "kxtextutils.h"
#include "libinscricao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

namespace nfecabecalho {

QString SemTraco(const QString& texto)
{
    return QString(texto).remove(u'-');
}

QString SemPonto(const QString& texto)
{
    return QString(texto).remove(u'.');
}

// A time text of the note; the current time when it does not read as one.
QTime HoraDe(const QString& texto)
{
    const QString t = texto.trimmed();
    for (const char* formato : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime hora = QTime::fromString(t, QString::fromLatin1(formato));
        if (hora.isValid())
            return hora;
    }
    return QTime::currentTime();
}

QString Config(const char* nome)
{
    return RunTimeSession()->GetSession()->GetConfig()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

}  // namespace nfecabecalho

void TNfeSpedHandle::MontaIdentificacao(TNfeDocumento& doc)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* preferencias = empresa->GetPrefComercial();
    const TNfeVisao& n = m_nota;
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };

    campo("versao_A02", QStringLiteral("4.00"));
    campo("CRT_C21", RegimeTributario());

    // The key: the random code of a stored key survives a rebuild, so the
    // note keeps the key it was sent with.
    TNfeChaveAcesso chave;
    chave.cUF = n.Texto(QStringLiteral("COD_UFEMP")).trimmed();
    QDate emissao = n.Data(QStringLiteral("DATAEMISSAO"));
    // A preview may come before the billing dates the note: it shows today's.
    if (Visualizacao && !emissao.isValid())
        emissao = QDate::currentDate();
    chave.AAMM = emissao.toString(QStringLiteral("yyMM"));
    chave.CNPJ = n.Texto(QStringLiteral("EMPCNPJ")).trimmed();
    chave.Modelo = n.Texto(QStringLiteral("MODELODOCTO")).trimmed();
    chave.Serie = n.Texto(QStringLiteral("SERIE")).trimmed();
    const qint64 numero = Visualizacao ? 0 : n.Inteiro(QStringLiteral("NUMERO"));
    chave.Numero = QString::number(numero);
    chave.TpEmis = TipoEmissao;
    const QString armazenada =
        Le(TNfeSpedDao::SqlChaveArmazenada(m_pkNota)).Texto(QStringLiteral("ID_NFE")).trimmed();
    chave.cNF = TNfeChaveAcesso::CNFDaChave(armazenada);
    if (chave.cNF.isEmpty())
        chave.cNF = TNfeChaveAcesso::NovoCNF(numero);
    campo("Id_A03", chave.Id());
    campo("cUF_B02", chave.cUF);
    campo("cNF_B03", chave.cNF);
    campo("natOp_B04", RemoveAccents(TrataTexto(NaturezaOperacao(m_pkNota))));
    campo("mod_B06", chave.Modelo);
    campo("serie_B07", chave.Serie);
    campo("nNF_B08", Visualizacao ? QStringLiteral("000000000") : QString::number(numero));
    campo("dhEmi_B09", DataHora(emissao, nfecabecalho::HoraDe(n.Texto(QStringLiteral("HORAEMISSAO"))), m_deslocamento));
    const QDate saida = n.Data(QStringLiteral("DTENTRADASAIDA"));
    if (saida.isValid())
        campo("dhSaiEnt_B10", DataHora(saida, nfecabecalho::HoraDe(n.Texto(QStringLiteral("HORASAIDA"))), m_deslocamento));
    campo("tpNF_B11", n.Inteiro(QStringLiteral("NF_ENTRADA")) != 0 ? QStringLiteral("0") : QStringLiteral("1"));
    campo("idDest_B11a", n.Texto(QStringLiteral("IDDEST")).trimmed());
    campo("indFinal_B25a", n.Texto(QStringLiteral("CONSUMIDORFINAL")).trimmed());
    campo("indPres_B25b", n.Texto(QStringLiteral("INDPRESENCA")).trimmed());
    campo("cMunFG_B12", nfecabecalho::SemTraco(n.Texto(QStringLiteral("CODIBGECIDEMP")).trimmed()));
    campo("tpImp_B21", preferencias->GetFieldAsString(TPrefComercial::TipoDanfe).trimmed());
    campo("tpEmis_B22", TipoEmissao);
    campo("cDV_B23", chave.DigitoVerificador());
    campo("tpAmb_B24", TNfeConfiguracao::Homologacao(preferencias->GetFieldAsString(TPrefComercial::AmbienteNFe))
                           ? QStringLiteral("2")
                           : QStringLiteral("1"));
    campo("finNFe_B25", QStringLiteral("1"));
    campo("procEmi_B26", QStringLiteral("0"));
    campo("verProc_B27", QStringLiteral("KovaERP - 1.2.5"));

    // References, in this order: origin key of a 5929/6929, return, coupon, complement.
    const QString cfop = m_itens.Vazia() ? QString() : m_itens.Texto(QStringLiteral("FK_CFOP")).trimmed();
    const QString origem = n.Texto(QStringLiteral("CHV_NFEORIGEM")).trimmed();
    QString finalidadeNota = QStringLiteral("1");
    const auto referencia = [&](const QString& finalidade) {
        doc.IniciaParte(QStringLiteral("NREF"));
        campo("refNFe_BA02", origem);
        doc.GravaParte(QStringLiteral("NREF"));
        doc.SetCampo(QStringLiteral("finNFe_B25"), finalidade);
        finalidadeNota = finalidade;
    };
    const QString cfop4 = cfop.left(4);
    if ((cfop4 == QLatin1String("5929") || cfop4 == QLatin1String("6929")) && !origem.isEmpty())
        referencia(QStringLiteral("1"));
    if (m_operacao.Devolucao)
        referencia(CfopDevolucao(cfop) ? QStringLiteral("4") : QStringLiteral("1"));
    const QString ecf = n.Texto(QStringLiteral("NUMECF")).trimmed();
    const QString coo = n.Texto(QStringLiteral("NUMCOO")).trimmed();
    if (!ecf.isEmpty() && !coo.isEmpty()) {
        doc.IniciaParte(QStringLiteral("NREF"));
        campo("mod_BA21", QStringLiteral("2D"));
        campo("nECF_BA22", ecf);
        campo("nCOO_BA23", coo);
        doc.GravaParte(QStringLiteral("NREF"));
    }
    if (m_operacao.Complemento()) {
        referencia(QStringLiteral("2"));
        MontaComplemento(doc);
        m_complemento = true;
    }
    if (m_operacao.NFeAjuste) {
        campo("finNFe_B25", QStringLiteral("3"));
        finalidadeNota = QStringLiteral("3");
        MontaAjuste(doc);
        m_ajuste = true;
    }
    // A return (finNFe 4) names the document it returns in NFref: the
    // authority refuses one without (rejection 321 of the Manual de
    // Orientação do Contribuinte, "NF-e de devolução de mercadoria não possui
    // documento fiscal referenciado"), so it is refused here, before signing.
    if (finalidadeNota == QLatin1String("4") && origem.isEmpty() && (ecf.isEmpty() || coo.isEmpty()))
        throw EKxError(QStringLiteral("-A nota %1 é de devolução (finalidade 4) e não informa o documento "
                                      "devolvido: informe a chave da NF-e de origem na nota antes de emiti-la.")
                           .arg(n.Texto(QStringLiteral("NUMERO")).trimmed()));
    if (m_operacao.Exportacao) {
        campo("UFSaidaPais_ZA02", n.Texto(QStringLiteral("UFEMBARQUE")).trimmed());
        campo("xLocExporta_ZA03", n.Texto(QStringLiteral("LOCALEMBARQUE")).trimmed());
    }

    // The software house's contact, from the settings; nothing when unset.
    if (empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed().toUpper() == QLatin1String("PR")) {
        const QString cnpj = nfecabecalho::Config("RespTecCNPJ");
        const QString contato = nfecabecalho::Config("RespTecContato");
        const QString email = nfecabecalho::Config("RespTecEmail");
        const QString fone = nfecabecalho::Config("RespTecFone");
        if (!cnpj.isEmpty() && !contato.isEmpty() && !email.isEmpty() && !fone.isEmpty()) {
            campo("CNPJ_ZD02", cnpj);
            campo("xContato_ZD04", contato);
            campo("email_ZD05", email);
            campo("fone_ZD06", fone);
        }
    }
}

QString TNfeSpedHandle::RegimeTributario()
{
    if (!m_simples)
        return QStringLiteral("3");
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TKxDecimal teto = empresa->GetFieldAsDecimal(TEmpresa::TetoSimples);
    if (teto.IsZero())
        throw EKxError(QStringLiteral(
            "ATENÇÃO, Empresa Optante pelo simples. Defina o Teto do Simples no Cad. da Empresa."));
    const TKxDecimal faturamento = TNfeSpedDao::FaturamentoAno();
    return faturamento.Rescaled(4) <= teto.Rescaled(4) ? QStringLiteral("1") : QStringLiteral("2");
}

QString TNfeSpedHandle::NaturezaOperacao(qint64 pkNota)
{
    QString natureza = m_nota.Texto(QStringLiteral("DESCCFOP"));
    TNfeVisao extras = Le(TNfeSpedDao::SqlNaturezas(pkNota));
    for (int i = 0; i < extras.Linhas(); ++i) {
        extras.Posiciona(i);
        const QString parte = extras.Texto(QStringLiteral("CFOP")) + u'-' + extras.Texto(QStringLiteral("DESCRICAO"));
        natureza = natureza.isEmpty() ? parte : natureza + QStringLiteral(" - ") + parte;
    }
    return natureza;
}

QString TNfeSpedHandle::IeSubstituto(int empresa, const QString& uf)
{
    return Le(TNfeSpedDao::SqlIeSubstituto(empresa, uf)).Texto(QStringLiteral("IESUBSTITUTO")).trimmed();
}

void TNfeSpedHandle::MontaEmitente(TNfeDocumento& doc)
{
    const TNfeVisao& n = m_nota;
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    // A CNPJ with letters goes as stored; the schema check refuses it where only digits are allowed.
    campo("CNPJ_C02", n.Texto(QStringLiteral("EMPCNPJ")).trimmed());
    campo("xNome_C03", RemoveAccents(TrataTexto(n.Texto(QStringLiteral("NOMEEMPRESA")).trimmed())));
    campo("xFant_C04", RemoveAccents(TrataTexto(n.Texto(QStringLiteral("NOMEREDUZIDO")).trimmed())));
    campo("xLgr_C06", TrataTexto(nfecabecalho::SemPonto(n.Texto(QStringLiteral("ENDERECO"))).trimmed()));
    campo("nro_C07", nfecabecalho::SemPonto(n.Texto(QStringLiteral("EMPENDERNUM"))).trimmed());
    campo("xCpl_C08", n.Texto(QStringLiteral("EMPENDERCPL")).trimmed());
    campo("xBairro_C09", TrataTexto(n.Texto(QStringLiteral("BAIRRO")).trimmed()));
    campo("cMun_C10", nfecabecalho::SemTraco(n.Texto(QStringLiteral("CODIBGECIDEMP")).trimmed()));
    campo("xMun_C11", n.Texto(QStringLiteral("CIDEMP")).trimmed());
    campo("UF_C12", n.Texto(QStringLiteral("UFEMP")).trimmed());
    campo("CEP_C13", nfecabecalho::SemTraco(n.Texto(QStringLiteral("EMPCEP")).trimmed()));
    campo("cPais_C14", QStringLiteral("1058"));
    campo("xPais_C15", QStringLiteral("BRASIL"));
    campo("fone_C16", n.Texto(QStringLiteral("EMPFONE")).trimmed().mid(2, 10));
    campo("IE_C17", nfecabecalho::SemPonto(n.Texto(QStringLiteral("EMPIE"))).trimmed());
    campo("IEST_C18", IeSubstituto(static_cast<int>(n.Inteiro(QStringLiteral("FK_EMPRESA"))),
                                   n.Texto(QStringLiteral("CLIFORUF")).trimmed()));
    if (!m_simples)
        campo("IM_C19", n.Texto(QStringLiteral("CCM")).trimmed());
}

bool TNfeSpedHandle::IeIsenta(const QString& ie)
{
    const QString texto = ie.trimmed();
    return texto.isEmpty() || texto.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0;
}

void TNfeSpedHandle::VerificaDestinatario()
{
    const TNfeVisao& n = m_nota;
    const QString nome = n.Texto(QStringLiteral("CLIFORNOME")).trimmed();
    const QString codigo = n.TemColuna(QStringLiteral("PK_CLIFOR")) ? n.Texto(QStringLiteral("PK_CLIFOR")).trimmed()
                                                                    : QString();
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-O cliente %1 não tem nome. Informe o nome (razão social) no cadastro do "
                                      "cliente antes de emitir a NF-e.")
                           .arg(codigo));
    // Only an empty registration or "ISENTO" make a non-contributor; any other
    // text must be a registration of the recipient's state, digits and all:
    // taking the digits out of a text with letters would name another one.
    // A natural person's RG is not a registration and is not written.
    const QString ie = n.Texto(QStringLiteral("IECLIFOR")).trimmed();
    if (IeIsenta(ie) || !IeDoDestinatarioEscrita())
        return;
    const QString uf = n.Texto(QStringLiteral("CLIFORUF")).trimmed();
    if (!ValidaInscricaoEstadual(uf, ie) || OnlyDigits(ie).isEmpty())
        throw EKxError(QStringLiteral("-A Inscrição Estadual \"%1\" do cliente %2 - %3 não é válida para o estado "
                                      "%4. Corrija a inscrição no endereço do cliente (ou informe ISENTO).")
                           .arg(ie, codigo, nome, uf));
}

bool TNfeSpedHandle::IeDoDestinatarioEscrita() const
{
    const TNfeVisao& n = m_nota;
    const bool estrangeiro =
        nfecabecalho::SemTraco(n.Texto(QStringLiteral("CODIBGECIDCLIFOR")).trimmed()) == QLatin1String("9999999");
    return (!estrangeiro && n.Texto(QStringLiteral("TIPOPESSOA")).trimmed() != QLatin1String("F"))
           || n.Texto(QStringLiteral("ATVEMP")).trimmed() == QLatin1String("99");
}

void TNfeSpedHandle::MontaDestinatario(TNfeDocumento& doc)
{
    const TNfeVisao& n = m_nota;
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const QString tipoPessoa = n.Texto(QStringLiteral("TIPOPESSOA")).trimmed();
    const QString municipio = nfecabecalho::SemTraco(n.Texto(QStringLiteral("CODIBGECIDCLIFOR")).trimmed());
    const bool estrangeiro = municipio == QLatin1String("9999999");
    const QString ie = n.Texto(QStringLiteral("IECLIFOR")).trimmed();

    if (!estrangeiro) {
        if (tipoPessoa != QLatin1String("J"))
            campo("CPF_E03", n.Texto(QStringLiteral("CLICNPJ")).trimmed());
        else
            campo("CNPJ_E02", n.Texto(QStringLiteral("CLICNPJ")).trimmed());
    } else {
        if (n.Texto(QStringLiteral("INDPRESENCA")).trimmed() == QLatin1String("1"))
            campo("idEstrangeiro_E03a", QStringLiteral("ISENTO"));
        else
            doc.ForcaTag(QStringLiteral("idEstrangeiro_E03a"));
        campo("indIEDest_E16a", QStringLiteral("9"));
    }
    campo("xNome_E04", TrataTexto(n.Texto(QStringLiteral("CLIFORNOME")).trimmed()));
    campo("xLgr_E06", TrataTexto(n.Texto(QStringLiteral("CLIFORENDER")).trimmed()));
    campo("nro_E07", n.Texto(QStringLiteral("CLIFORNUM")).trimmed());
    campo("xCpl_E08", n.Texto(QStringLiteral("ENDCLICOMPLEMENTO")).trimmed());
    campo("xBairro_E09", n.Texto(QStringLiteral("CLIFORBAIRRO")).trimmed());
    campo("cMun_E10", municipio);
    campo("xMun_E11", n.Texto(QStringLiteral("CIDCLIFOR")).trimmed());
    campo("UF_E12", n.Texto(QStringLiteral("CLIFORUF")).trimmed());
    const QString cep = nfecabecalho::SemTraco(n.Texto(QStringLiteral("CLIFORCEP")).trimmed());
    campo("CEP_E13", cep.isEmpty() ? QStringLiteral("00000000") : cep);
    campo("cPais_E14", n.Texto(QStringLiteral("COD_PAIS")).trimmed());
    campo("xPais_E15", n.Texto(QStringLiteral("NOMEPAIS")).trimmed());
    if (IeDoDestinatarioEscrita())
        campo("IE_E17", OnlyDigits(ie));

    const QString contribuinte = n.Texto(QStringLiteral("CONTRIBUINTE")).trimmed();
    if (contribuinte == QLatin1String("1")) {
        if (IeIsenta(ie)) {
            // An exempt contributor has no registration to write: the layout
            // takes the indicator alone, and refuses an empty IE element.
            campo("indIEDest_E16a", QStringLiteral("2"));
            campo("IE_E17", QString());
        } else {
            campo("indIEDest_E16a", QStringLiteral("1"));
        }
    } else if (contribuinte.isEmpty() || contribuinte == QLatin1String("0")) {
        campo("indIEDest_E16a", QStringLiteral("9"));
    }
    campo("fone_E16", n.Texto(QStringLiteral("CLIFORFONE")).trimmed());
    const QString suframa = n.Texto(QStringLiteral("SUFRAMA")).trimmed();
    if (!suframa.isEmpty() && suframa != QLatin1String("0"))
        campo("ISUF_E18", suframa);

    // Delivery elsewhere: an outgoing note whose delivery address is another
    // address of the client. A note without a delivery address is delivered
    // at the commercial one.
    const qint64 entrega = n.Inteiro(QStringLiteral("FK_ENDENTREGA"));
    if (n.Inteiro(QStringLiteral("NF_ENTRADA")) != 0 || entrega == 0 ||
        entrega == n.Inteiro(QStringLiteral("PK_ENDCLIFOR")))
        return;
    const TNfeVisao e = Le(TNfeSpedDao::SqlEndereco(entrega));
    if (e.Vazia())
        return;
    const QString documento = e.Texto(QStringLiteral("CNPJ_CPF")).trimmed();
    if (documento.isEmpty())
        doc.ForcaTag(QStringLiteral("CNPJ_G02"));
    else if (tipoPessoa != QLatin1String("J"))
        campo("CPF_G02a", documento);
    else
        campo("CNPJ_G02", documento);
    campo("xLgr_G03", e.Texto(QStringLiteral("ENDERECO")).trimmed());
    campo("nro_G04", e.Texto(QStringLiteral("NUMERO")).trimmed());
    campo("xCpl_G05", e.Texto(QStringLiteral("COMPLEMENTO")).trimmed());
    campo("xBairro_G06", e.Texto(QStringLiteral("BAIRRO")).trimmed());
    campo("cMun_G07", nfecabecalho::SemTraco(e.Texto(QStringLiteral("CODIBGE")).trimmed()));
    campo("xMun_G08", e.Texto(QStringLiteral("MUNICIPIO")).trimmed());
    campo("UF_G09", e.Texto(QStringLiteral("FK_UF")).trimmed());
    campo("infCpl_Z03", QStringLiteral("Entrega: ") + e.Texto(QStringLiteral("ENDERECO")) + u',' +
                            e.Texto(QStringLiteral("NUMERO")) + u' ' + e.Texto(QStringLiteral("COMPLEMENTO")) +
                            QStringLiteral(" - ") + e.Texto(QStringLiteral("BAIRRO")) + u' ' +
                            e.Texto(QStringLiteral("MUNICIPIO")).trimmed() + u'/' + e.Texto(QStringLiteral("FK_UF")));
}
