"""The detector's kinds as the corpus and the scorer know them: by identifier and confidence."""

HIGH_KINDS = [
    "private-key", "aws-access-key-id", "github-token", "gitlab-token", "slack-token",
    "stripe-key", "google-api-key", "openai-key", "anthropic-key", "huggingface-token",
    "npm-token", "pypi-token", "sendgrid-key", "jwt", "url-password", "card-number", "iban",
]
POSSIBLE_KINDS = ["email", "phone"]
KINDS = HIGH_KINDS + POSSIBLE_KINDS
