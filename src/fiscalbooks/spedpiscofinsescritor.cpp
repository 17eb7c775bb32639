#include "spedpiscofinsescritor.h"

#include "kxcp1252.h"
#include "kxexception.h"

#include <QFileInfo>
#include <QSaveFile>

TRegistroEfd& TRegistroEfd::Filho(const QString& registro)
{
    Filhos.push_back(std::make_unique<TRegistroEfd>(registro));
    return *Filhos.back();
}

TRegistroEfd& TRegistroEfd::Txt(const QString& texto)
{
    Campos << texto.trimmed();
    return *this;
}

TRegistroEfd& TRegistroEfd::Num(const TKxDecimal& valor, int casas)
{
    QString t = valor.Rescaled(casas).ToString();
    if (t.startsWith(u'-') && t.mid(1).remove(u'.').remove(u'0').isEmpty())
        t.remove(0, 1);
    if (casas > 0 && !t.contains(u'.'))
        t += u'.' + QString(casas, u'0');
    Campos << t.replace(u'.', u',');
    return *this;
}

TRegistroEfd& TRegistroEfd::Int(qint64 valor)
{
    Campos << QString::number(valor);
    return *this;
}

TRegistroEfd& TRegistroEfd::Data(const QDate& data)
{
    Campos << (data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString());
    return *this;
}

// Table 3.1.1 ("Tabela Versão do Leiaute") of the Guia Prático da
// EFD-Contribuições, version 1.35 of 18/06/2021: each code serves the
// periods from its first day to the day before the next code's.
//   003  2.01A  ADE Cofis nº 20/2012  from 01/07/2012
//   004  3.0.0  ADE Cofis nº 20/2012  from 01/06/2018 (no new record or field:
//        only the documents of D100/D200 and C400 widen)
//   005  3.1.0  ADE Cofis nº 82/2018  from 01/01/2019 (new M210/M610 fields,
//        new M215, M615 and 1050)
//   006  3.2.0                        from 01/01/2020 (new 0900 and 1011, a new
//        C500 field); the layout in force for the current periods.
const std::vector<TLeiauteEfd>& TSpedPisCofinsEscritor::Leiautes()
{
    static const std::vector<TLeiauteEfd> leiautes{
        {"003", "2.01A", "ADE Cofis nº 20/2012", QDate(2012, 7, 1)},
        {"004", "3.0.0", "ADE Cofis nº 20/2012", QDate(2018, 6, 1)},
        {"005", "3.1.0", "ADE Cofis nº 82/2018", QDate(2019, 1, 1)},
        {"006", "3.2.0", "", QDate(2020, 1, 1)},
    };
    return leiautes;
}

// Fields added after "003" to the records this writer emits (Guia Prático
// 1.35, notes to table 3.1.1 and "Principais Alterações" of versions 1.27,
// 1.28 and 1.34). Of the records it emits only M210 and M610 changed: from
// layout "005" they carry the adjustments of the monthly base as fields 05
// to 07. The records new in "005" and "006" (M215, M615, 1050, 0900, 1011)
// are not emitted: they hold adjustments and judicial suspensions this
// program does not keep, and 0900 is due only when the file is sent after
// its deadline.
const std::vector<TCampoLeiauteEfd>& TSpedPisCofinsEscritor::CamposNovos()
{
    static const std::vector<TCampoLeiauteEfd> campos{
        {"M210", "VL_AJUS_ACRES_BC_PIS", 5, "005"},    {"M210", "VL_AJUS_REDUC_BC_PIS", 6, "005"},
        {"M210", "VL_BC_CONT_AJUS", 7, "005"},         {"M610", "VL_AJUS_ACRES_BC_COFINS", 5, "005"},
        {"M610", "VL_AJUS_REDUC_BC_COFINS", 6, "005"}, {"M610", "VL_BC_CONT_AJUS", 7, "005"},
    };
    return campos;
}

const TLeiauteEfd* TSpedPisCofinsEscritor::LeiauteDoPeriodo(const QDate& inicio)
{
    const TLeiauteEfd* achado = nullptr;
    for (const TLeiauteEfd& l : Leiautes())
        if (inicio.isValid() && inicio >= l.Inicio)
            achado = &l;
    return achado;
}

QDate TSpedPisCofinsEscritor::InicioLeiaute()
{
    return Leiautes().front().Inicio;
}

QHash<QString, int> TSpedPisCofinsEscritor::CamposDoLeiaute(const QString& versao)
{
    QHash<QString, int> campos = CamposDoLeiaute();
    for (const TCampoLeiauteEfd& c : CamposNovos())
        if (versao >= QLatin1String(c.Leiaute))
            ++campos[QString::fromLatin1(c.Registro)];
    return campos;
}

bool TSpedPisCofinsEscritor::TemCampo(const QString& registro, const QString& campo) const
{
    for (const TCampoLeiauteEfd& c : CamposNovos())
        if (registro == QLatin1String(c.Registro) && campo == QLatin1String(c.Campo))
            return m_leiaute && QLatin1String(m_leiaute->Codigo) >= QLatin1String(c.Leiaute);
    return CamposDoLeiaute().contains(registro);
}

const QHash<QString, int>& TSpedPisCofinsEscritor::CamposDoLeiaute()
{
    static const QHash<QString, int> campos{
        {"0000", 14}, {"0001", 2},  {"0100", 14}, {"0110", 5},  {"0140", 9},  {"0150", 13}, {"0190", 3},
        {"0200", 12}, {"0400", 3},  {"0990", 2},  {"A001", 2},  {"A010", 2},  {"A100", 21}, {"A170", 18},
        {"A990", 2},  {"C001", 2},  {"C010", 3},  {"C100", 29}, {"C170", 37}, {"C400", 5},  {"C405", 7},
        {"C481", 10}, {"C485", 10}, {"C990", 2},  {"D001", 2},  {"D010", 2},  {"D100", 23}, {"D101", 9},
        {"D105", 9},  {"D990", 2},  {"F001", 2},  {"F990", 2},  {"I001", 2},  {"I990", 2},  {"M001", 2},
        {"M100", 15}, {"M200", 13}, {"M210", 13}, {"M600", 13}, {"M610", 13}, {"M990", 2},  {"P001", 2},
        {"P990", 2},  {"1001", 2},  {"1990", 2},  {"9001", 2},  {"9900", 3},  {"9990", 2},  {"9999", 2}};
    return campos;
}

TSpedPisCofinsEscritor::TSpedPisCofinsEscritor() = default;
TSpedPisCofinsEscritor::~TSpedPisCofinsEscritor() = default;

void TSpedPisCofinsEscritor::IniciaGeracao()
{
    if (!DataInicial.isValid())
        throw EKxError(QStringLiteral("-Informe a data inicial das informações contidas no arquivo!"));
    if (!DataFinal.isValid())
        throw EKxError(QStringLiteral("-Informe a data final das informações contidas no arquivo!"));
    const QFileInfo info(Arquivo.trimmed());
    if (Arquivo.trimmed().isEmpty() || info.fileName().isEmpty() || info.path().isEmpty())
        throw EKxError(QStringLiteral("-Caminho ou nome do arquivo não informado!"));
    if (DataInicial > DataFinal)
        throw EKxError(QStringLiteral("-A data inicial é posterior à data final do período."));
    const auto data = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    if (DataInicial < InicioLeiaute())
        throw EKxError(QStringLiteral("-O período de %1 a %2 é anterior a %3, primeiro dia do leiaute \"003\" da "
                                      "EFD-Contribuições, o mais antigo que este programa gera. Nenhum arquivo "
                                      "gerado.")
                           .arg(data(DataInicial), data(DataFinal), data(InicioLeiaute())));
    const QDate hoje = Hoje.isValid() ? Hoje : QDate::currentDate();
    const QDate fimDoMes(hoje.year(), hoje.month(), hoje.daysInMonth());
    if (DataFinal > fimDoMes)
        throw EKxError(QStringLiteral("-O período de %1 a %2 termina depois do mês corrente: a EFD-Contribuições "
                                      "só é gerada até %3. Nenhum arquivo gerado.")
                           .arg(data(DataInicial), data(DataFinal), data(fimDoMes)));
    const TLeiauteEfd* leiaute = LeiauteDoPeriodo(DataInicial);
    if (leiaute != LeiauteDoPeriodo(DataFinal))
        throw EKxError(QStringLiteral("-O período de %1 a %2 abrange os leiautes \"%3\" e \"%4\" da "
                                      "EFD-Contribuições: gere um arquivo para cada mês. Nenhum arquivo gerado.")
                           .arg(data(DataInicial), data(DataFinal), QString::fromLatin1(leiaute->Codigo),
                                QString::fromLatin1(LeiauteDoPeriodo(DataFinal)->Codigo)));
    m_leiaute = leiaute;
    m_campos = CamposDoLeiaute(Versao());
    m_0000.reset();
    m_blocos.clear();
    m_escritos.clear();
    m_saida.clear();
    m_texto.clear();
    m_tipos.clear();
    m_contagem.clear();
    m_total = 0;
    m_iniciado = true;
}

TRegistroEfd& TSpedPisCofinsEscritor::Registro0000()
{
    if (!m_0000)
        m_0000 = std::make_unique<TRegistroEfd>(QStringLiteral("0000"));
    return *m_0000;
}

TRegistroEfd& TSpedPisCofinsEscritor::Adiciona(QChar bloco, const QString& registro)
{
    auto& lista = m_blocos[bloco.unicode()];
    lista.push_back(std::make_unique<TRegistroEfd>(registro));
    return *lista.back();
}

void TSpedPisCofinsEscritor::SemDados(QChar bloco, bool semDados)
{
    m_semDados[bloco] = semDados;
}

bool TSpedPisCofinsEscritor::TemRegistros(QChar bloco) const
{
    const auto it = m_blocos.find(bloco.unicode());
    return it != m_blocos.end() && !it->second.empty();
}

QString TSpedPisCofinsEscritor::OrdemBlocos() const
{
    // Block I exists from the periods of 2014 on.
    return DataInicial.year() >= 2014 ? QStringLiteral("0ACDFIMP1") : QStringLiteral("0ACDFMP1");
}

void TSpedPisCofinsEscritor::Linha(const QString& registro, const QStringList& campos)
{
    const auto esperado = m_campos.constFind(registro);
    if (esperado == m_campos.constEnd() || esperado.value() != campos.size() + 1)
        throw EKxError(QStringLiteral("Registro %1 com %2 campos, o leiaute \"%3\" pede %4.")
                           .arg(registro)
                           .arg(campos.size() + 1)
                           .arg(Versao())
                           .arg(esperado == m_campos.constEnd() ? 0 : esperado.value()));
    m_texto += u'|';
    m_texto += registro;
    m_texto += u'|';
    for (const QString& c : campos) {
        m_texto += c;
        m_texto += u'|';
    }
    m_texto += QLatin1String("\r\n");
    int& n = m_contagem[registro];
    if (n == 0)
        m_tipos << registro;
    ++n;
    ++m_total;
    ++m_linhasBloco;
}

void TSpedPisCofinsEscritor::Emite(const TRegistroEfd& r)
{
    Linha(r.Registro, r.Campos);
    for (const auto& f : r.Filhos)
        Emite(*f);
}

void TSpedPisCofinsEscritor::EscreveBloco(QChar bloco)
{
    if (!m_iniciado)
        throw EKxError(QStringLiteral("Geração da EFD-Contribuições não iniciada."));
    const QString ordem = OrdemBlocos();
    const qsizetype ate = ordem.indexOf(bloco);
    if (ate < 0)
        throw EKxError(QStringLiteral("Bloco %1 fora da EFD-Contribuições deste período.").arg(bloco));
    for (qsizetype i = 0; i <= ate; ++i) {
        const QChar b = ordem.at(i);
        if (m_escritos.contains(b))
            continue;
        m_escritos += b;
        m_linhasBloco = 0;
        if (b == u'0') {
            if (!m_0000)
                throw EKxError(QStringLiteral("Registro 0000 não preenchido."));
            Linha(m_0000->Registro, m_0000->Campos);
        }
        const QString prefixo(b);
        const bool semDados = m_semDados.value(b, !TemRegistros(b));
        Linha(prefixo + QStringLiteral("001"), {semDados ? QStringLiteral("1") : QStringLiteral("0")});
        const auto it = m_blocos.find(b.unicode());
        if (it != m_blocos.end()) {
            for (const auto& r : it->second)
                Emite(*r);
            m_blocos.erase(it);
        }
        Linha(prefixo + QStringLiteral("990"), {QString::number(m_linhasBloco + 1)});
    }
}

void TSpedPisCofinsEscritor::Conclui()
{
    EscreveBloco(u'1');
    m_linhasBloco = 0;
    Linha(QStringLiteral("9001"), {QStringLiteral("0")});
    // 9900 of every type written, of 9900 itself, 9990 and 9999.
    QStringList tipos = m_tipos;
    tipos << QStringLiteral("9900") << QStringLiteral("9990") << QStringLiteral("9999");
    tipos.removeDuplicates();
    const int linhas9900 = int(tipos.size());
    for (const QString& t : std::as_const(tipos)) {
        const int n = t == QLatin1String("9900") ? linhas9900 : (t == QLatin1String("9990") || t == QLatin1String("9999")) ? 1 : m_contagem.value(t);
        Linha(QStringLiteral("9900"), {t, QString::number(n)});
    }
    Linha(QStringLiteral("9990"), {QString::number(m_linhasBloco + 2)});
    Linha(QStringLiteral("9999"), {QString::number(m_total + 1)});

    m_saida = KxCp1252Encode(m_texto);
    m_texto.clear();
    QSaveFile f(Arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(Arquivo, f.errorString()));
    f.write(m_saida);
    if (!f.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(Arquivo, f.errorString()));
    m_iniciado = false;
}
