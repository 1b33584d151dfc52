/*
 * Fills the empty e-mail account table from the older settings, once. Run stops if the table has a
 * row; otherwise it asks another method for the old configuration and works through it in a fixed
 * order: the default sending account, the senders of the branches, the receiving accounts, then
 * the customer-service settings. The order matters because the later steps look up, by lower-cased
 * e-mail, accounts that the earlier ones inserted. Account keys link the parts: they are written
 * to the branch table and into rowsets saved as text in CONFIGURACOES.
 */
#include "server/system/account_migration.h"

#include <array>

#include "platform/config/ini_file.h"
#include "platform/core/stream.h"
#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/system/host_routines.h"

namespace kuv {

namespace {

// The three trailing literals fill the input type, encryption and SSL version although this
// account only sends so far; kUpdateReceiveAccount relies on that and does not set them. The
// #RETURN clause makes the new key readable from the command after Run.
constexpr const char* kInsertSendingAccount =
    "INSERT INTO KUVSYS_EMAILS_ACCOUNT(NAME,EMAIL,PASSWORD,SERVER_OUTPUT,SERVER_OUTPUT_SSL,SERVER_OUTPUT_CRYPT,"
    "SERVER_OUTPUT_PORT,SERVER_OUTPUT_SSL_VERSION,DEFAULT_ACCOUNT,TYPE_ACCOUNT_INPUT,SERVER_INPUT_CRYPT,"
    "SERVER_INPUT_SSL_VERSION)                            VALUES(:NAME,:EMAIL,:PASSWORD,:SERVER_OUTPUT,"
    ":SERVER_OUTPUT_SSL,:SERVER_OUTPUT_CRYPT,:SERVER_OUTPUT_PORT,:SERVER_OUTPUT_SSL_VERSION,:DEFAULT_ACCOUNT,1,1,3)"
    "                                    #RETURN(KUVSYS_EMAIL_ACCOUNT);";

// Adds only the receiving side to a row that exists already; its name, password and output columns
// stay as they were.
constexpr const char* kUpdateReceiveAccount =
    "UPDATE KUVSYS_EMAILS_ACCOUNT SET SERVER_INPUT=:SERVER_INPUT,                                  "
    "SERVER_INPUT_PORT=:SERVER_INPUT_PORT,                                  "
    "SERVER_INPUT_SSL=:SERVER_INPUT_SSL,                                  "
    "SERVER_INPUT_COPY=:SERVER_INPUT_COPY,                                  "
    "SERVER_INPUT_DOWN_DATE=:SERVER_INPUT_DOWN_DATE,                                  "
    "SERVER_INPUT_COPY_DAYS=:SERVER_INPUT_COPY_DAYS,                                  "
    "SERVER_INPUT_BOXS=\"INBOX\" WHERE KUVSYS_EMAIL_ACCOUNT=:KUVSYS_EMAIL_ACCOUNT";

// Used when no account has the e-mail yet. It sets the same three literals as the sending insert,
// so a row ends up with the same fixed input values whichever statement created it.
constexpr const char* kInsertReceiveAccount =
    "INSERT INTO KUVSYS_EMAILS_ACCOUNT(NAME,EMAIL,PASSWORD,SERVER_INPUT,SERVER_INPUT_PORT,SERVER_INPUT_SSL,"
    "SERVER_INPUT_COPY,SERVER_INPUT_DOWN_DATE,SERVER_INPUT_COPY_DAYS,TYPE_ACCOUNT_INPUT,SERVER_INPUT_CRYPT,"
    "SERVER_INPUT_SSL_VERSION,SERVER_INPUT_BOXS)                            VALUES(:NAME,:EMAIL,:PASSWORD,"
    ":SERVER_INPUT,:SERVER_INPUT_PORT,:SERVER_INPUT_SSL,:SERVER_INPUT_COPY,:SERVER_INPUT_DOWN_DATE,"
    ":SERVER_INPUT_COPY_DAYS,1,1,3,\"INBOX\")                                    #RETURN(KUVSYS_EMAIL_ACCOUNT);";

// The settings of the customer-service branch row, copied when present.
constexpr std::array kCrmSettings = {"CRM_ORIGEM_CHAMADO",
                                     "CRM_TIPO_CHAMADO",
                                     "CRM_NOTIFICAR_ABERTURA_CHAMADO",
                                     "CRM_TEMPLATE_NOTIFICACAO_ABERTURA",
                                     "IBX_TEMPLATE_SIGN",
                                     "CRM_ANEXAR_RESPOSTAS"};

// A field of the current row; empty past the last row.
Variant FieldOf(IkuvData& rows, const char* field) { return rows.Eof() ? Variant() : rows.Value(field); }

// A text field with null read as empty.
std::string TextOf(IkuvData& rows, const char* field) {
  // FieldOf also answers an empty value past the last row, so a rowset without rows yields empty
  // texts here instead of failing.
  Variant value = FieldOf(rows, field);
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

// Old settings may hold anything: null, empty and values that don't convert all count as false, so
// one bad flag doesn't stop the migration.
bool BoolOf(const Variant& value) {
  try {
    return !value.IsNull() && !value.IsEmpty() && value.ToBool();
  } catch (const std::exception&) {
    return false;
  }
}

// An integer text or value; fallback when it is not a number.
int32_t IntegerOf(const Variant& value, int32_t fallback) {
  int32_t n = 0;
  // With fallback 995, the text 110 gives 110, while an empty text or abc gives 995.
  return TryStrToInt(value.IsNull() || value.IsEmpty() ? std::string() : value.ToString(), n) ? n : fallback;
}

// Null, empty and unreadable dates become 0, for the same reason as in BoolOf.
double DateOf(const Variant& value) {
  try {
    return value.IsNull() || value.IsEmpty() ? 0 : value.ToDate();
  } catch (const std::exception&) {
    return 0;
  }
}

// Lives for a single Run. It borrows the input and the data pool without owning them, so both must
// outlive it.
class TAccountMigration {
 public:
  TAccountMigration(IkuvInput* in, IkuvDataPool* context) : in_(in), context_(context) {}

  void Run() {
    IntfPtr<IkuvCommand> count = context_->Command("");
    count->Run("SELECT COUNT(*) AS QTD FROM KUVSYS_EMAILS_ACCOUNT;");
    // Any existing account ends the run before anything is written, which protects accounts
    // entered by hand as well as those of an earlier run.
    if (IntegerOrDefault(count->Value("QTD"), 0) != 0) return;
    TIniFile ini(IncludeTrailingPathDelimiter(in_->ServerFolder()) + "kuvMessenger.ini");
    // Must be read before the first InsertSendingAccount, which picks the SSL version from it; a
    // missing key gives 0.
    sslMode_ = ini.ReadInteger("Email", "SSLMode", 0);
    IntfPtr<IkuvCommand> config = context_->Command("");
    config->Run("#CALL KUVSYSTEM.MESSENGER.GetConfig();");
    IntfPtr<IkuvData> smtp = config->NestedRowset("SMTP");
    // Only this account is inserted as the default; the branch senders pass false.
    if (FirstRow(smtp.get())) InsertSendingAccount(*smtp, true);
    MigrateBranchSenders(config->NestedRowset("CONFIG_SENDER_SYS").get());
    // Has to follow both sending steps, so that a user who sends and receives gets one account row
    // and not two.
    MigrateReceiveAccounts(config->NestedRowset("POP3_IMAP4").get());
    MigrateCustomerService();
  }

 private:
  IntfPtr<IkuvCommand> NewCommand() { return context_->Command(""); }

  // Steps 4 and 5: the account of an SMTP row; answers its key.
  Variant InsertSendingAccount(IkuvData& smtp, bool isDefault) {
    IntfPtr<IkuvCommand> command = NewCommand();
    const Variant ssl = FieldOf(smtp, "SSL");
    command->SetParam("NAME", TextOf(smtp, "FROM_NAME"));
    // Stored in lower case because MigrateReceiveAccounts compares EMAIL with a lower-cased name:
    // user ANA is stored as ana and found again as ana.
    command->SetParam("EMAIL", AnsiLowerCase(TextOf(smtp, "USER_NAME")));
    command->SetParam("PASSWORD", TextOf(smtp, "PASSWORD"));
    command->SetParam("SERVER_OUTPUT", AnsiLowerCase(TextOf(smtp, "SERVER")));
    command->SetParam("SERVER_OUTPUT_SSL", ssl);
    // The encryption column follows the SSL flag: 3 when it reads as true, 0 when it is false,
    // missing or unreadable.
    command->SetParam("SERVER_OUTPUT_CRYPT", BoolOf(ssl) ? "3" : "0");
    command->SetParam("SERVER_OUTPUT_PORT", TextOf(smtp, "PORT"));
    // Mode 0, which is also the default without the key, selects 2; every other mode selects 5.
    command->SetParam("SERVER_OUTPUT_SSL_VERSION", sslMode_ == 0 ? "2" : "5");
    command->SetParam("DEFAULT_ACCOUNT", isDefault);
    command->Run(kInsertSendingAccount);
    return command->Value("KUVSYS_EMAIL_ACCOUNT");
  }

  // Steps 5 and 6.
  void MigrateBranchSenders(IkuvData* senders) {
    // Two rowsets collect the same pairs of branch and account, but with different template
    // fields, since invoices and payment slips are saved as separate settings.
    IntfPtr<IkuvWriteData> invoices = context_->NewRowset("QUILLOMAR.NFE.CONTA_EMAIL_FILIAL", nullptr);
    IntfPtr<IkuvWriteData> slips = context_->NewRowset("QUILLOMAR.CONFIGURACOES.CONTA_EMAIL_FILIAL", nullptr);
    // The comma expression steps first and tests afterwards, so Next is not called on an empty
    // rowset.
    for (bool more = FirstRow(senders); more; senders->Next(), more = !senders->Eof()) {
      IntfPtr<IkuvData> smtp = senders->NestedRowset("SMTP");
      FirstRow(smtp.get());  // no row: an account of empty values, as the old settings had
      // Each sender row gets an account of its own, even when two branches share the same user
      // name.
      const Variant account = InsertSendingAccount(*smtp, false);
      const Variant branch = senders->Value("SENDER");
      invoices->Append();
      invoices->SetField("FILIAL", branch);
      invoices->SetField("KUVSYS_EMAIL_ACCOUNT", account);
      for (const char* field : {"TEMPLATE_EMISSAO", "TEMPLATE_CORRECAO", "TEMPLATE_CANCELAMENTO"})
        invoices->SetField(field, std::string());
      invoices->Post();
      slips->Append();
      slips->SetField("FILIAL", branch);
      slips->SetField("KUVSYS_EMAIL_ACCOUNT", account);
      slips->SetField("TEMPLATE", std::string());
      slips->Post();
      IntfPtr<IkuvCommand> update = NewCommand();
      update->SetParam("FILIAL", branch);
      update->SetParam("KUVSYS_EMAIL_ACCOUNT", account);
      // The branch table points at the account too, besides the two saved rowsets.
      update->Run("UPDATE IFILIAIS SET KUVSYS_EMAIL_ACCOUNT=:KUVSYS_EMAIL_ACCOUNT WHERE FILIAL=:FILIAL;");
    }
    // Saved once after the loop, because one setting holds the rows of all branches together.
    SaveSetting(invoices.get(), "NFE", "NFE_EMAILS_FILIAIS");
    SaveSetting(slips.get(), "TITULOS_RECEBER", "BOLETO_EMAILS_FILIAIS");
  }

  // One CONFIGURACOES row holding a rowset's saved text, when it has rows.
  void SaveSetting(IkuvWriteData* rows, const std::string& object, const std::string& name) {
    // Without rows the method leaves before the DELETE, so a setting already stored under that
    // name survives.
    if (rows->RowCount() == 0) return;
    IntfPtr<IkuvCommand> command = NewCommand();
    command->SetParam("PARAM_VALUE_DATA", rows->AsText());
    // Deleting first keeps one row per name. Object and name become part of the SQL text, so they
    // must stay fixed words from the code, as in the three calls here; the rowset's text is bound
    // as a parameter.
    command->Run("DELETE FROM CONFIGURACOES WHERE PARAM_NAME=\"" + name +
                 "\"; INSERT INTO CONFIGURACOES (OBJECT_NAME,PARAM_LEVEL,PARAM_NAME,PARAM_VALUE_DATA,PARAM_VTYPE) "
                 "VALUES (\"" + object + "\",0,\"" + name + "\",:PARAM_VALUE_DATA,32) #RETURN(CONFIGURACAO);");
  }

  // Step 7.
  void MigrateReceiveAccounts(IkuvData* accounts) {
    for (bool more = FirstRow(accounts); more; accounts->Next(), more = !accounts->Eof()) {
      const std::string user = TextOf(*accounts, "USER_NAME");
      IntfPtr<IkuvCommand> command = NewCommand();
      command->SetParam("EMAIL", AnsiLowerCase(user));
      command->Run("SELECT KUVSYS_EMAIL_ACCOUNT FROM KUVSYS_EMAILS_ACCOUNT WHERE EMAIL=:EMAIL");
      // Empty when the query found no row, which selects the insert below. If the old list names
      // the same user twice, the second pass finds the row of the first and updates it.
      const Variant found = FieldOf(*command, "KUVSYS_EMAIL_ACCOUNT");
      IntfPtr<IkuvCommand> change = NewCommand();
      change->SetParam("SERVER_INPUT", AnsiLowerCase(TextOf(*accounts, "SERVER")));
      // A port that is missing or no number becomes 995; copy days below fall back to 0.
      change->SetParam("SERVER_INPUT_PORT", IntegerOf(accounts->Value("PORT"), 995));
      change->SetParam("SERVER_INPUT_SSL", BoolOf(accounts->Value("SSL")));
      change->SetParam("SERVER_INPUT_COPY", BoolOf(accounts->Value("KEEP_COPY")));
      change->SetParam("SERVER_INPUT_DOWN_DATE", Variant::FromDate(DateOf(accounts->Value("DATE_FROM"))));
      change->SetParam("SERVER_INPUT_COPY_DAYS", IntegerOf(accounts->Value("COPY_DAYS"), 0));
      if (HasValue(found)) {
        // Only the update takes the key, and only the insert takes name, e-mail and password, so a
        // sending account keeps the password it was created with.
        change->SetParam("KUVSYS_EMAIL_ACCOUNT", found);
        change->Run(kUpdateReceiveAccount);
      } else {
        // The name keeps the user's original case; only the e-mail is lowered.
        change->SetParam("NAME", user);
        change->SetParam("EMAIL", AnsiLowerCase(user));
        change->SetParam("PASSWORD", TextOf(*accounts, "PASSWORD"));
        change->Run(kInsertReceiveAccount);
      }
    }
  }

  // Steps 8 and 9.
  void MigrateCustomerService() {
    IntfPtr<IkuvWriteData> branches = context_->NewRowset("QUILLOMAR!CRM.VRQ.FILIAIS", nullptr);
    IntfPtr<IkuvCommand> query = NewCommand();
    query->Run("SELECT * FROM CONFIGURACOES X WHERE X.OBJECT_NAME LIKE \"%VRQ%\"");
    IntfPtr<IkuvData> settings = query->Result();
    // With no matching setting nothing is written, not even an empty branch row.
    if (!FirstRow(settings.get())) return;
    Variant account;
    if (FindSetting(*settings, "IBX_ACCOUNTS")) {
      IntfPtr<IkuvWriteData> accounts = context_->NewRowset("QUILLOMAR.INBOX_MESSAGE.ACCOUNT", nullptr);
      // This setting is a saved rowset, so its bytes are loaded back into one of the same type.
      // The stream must stay alive until Load returns, as the adapter reads from it.
      TMemoryStream saved(ValueBytes(settings->Value("PARAM_VALUE_DATA")));
      accounts->Load(StreamToIStream(saved).get());
      if (FirstRow(accounts.get())) {
        IntfPtr<IkuvCommand> lookup = NewCommand();
        // Only the first saved account is looked up; the others are not used.
        lookup->SetParam("EMAIL", AnsiLowerCase(TextOf(*accounts, "ACCOUNT")));
        lookup->Run("SELECT KUVSYS_EMAIL_ACCOUNT FROM KUVSYS_EMAILS_ACCOUNT WHERE LOWER(EMAIL)=:EMAIL");
        account = FieldOf(*lookup, "KUVSYS_EMAIL_ACCOUNT");
      }
    }
    // A single row with an empty FILIAL carries the old settings, which had no branch of their
    // own.
    branches->Append();
    branches->SetField("FILIAL", std::string());
    // An account that was not found leaves the field unset instead of storing an empty key.
    if (HasValue(account)) branches->SetField("KUVSYS_EMAIL_ACCOUNT", account);
    for (const char* name : kCrmSettings)
      if (FindSetting(*settings, name)) branches->SetField(name, settings->Value("PARAM_VALUE"));
    branches->Post();
    SaveSetting(branches.get(), "VRQ", "CRM_FILIAIS");
  }

  // Moves the settings to the row whose PARAM_NAME is name; false when none is.
  static bool FindSetting(IkuvData& settings, const char* name) {
    // Starts from the first row each time, so settings can be asked for in any order. The cursor
    // stays on the match, where the caller reads the value; after false it stands past the end.
    for (settings.First(); !settings.Eof(); settings.Next())
      if (AnsiSameText(TextOf(settings, "PARAM_NAME"), name)) return true;
    return false;
  }

  IkuvInput* in_;
  IkuvDataPool* context_;
  int32_t sslMode_ = 0;
};

}  // namespace

void MessengerMigrationOldConfig(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  // It writes the accounts every user sends with and the branches' settings (level 0).
  RequireGroupAtTopLevel(in, "MESSENGER.ACCOUNTS.MigrationOldConfig", kAdminGroup);
  TAccountMigration(in, context).Run();
}

}  // namespace kuv
